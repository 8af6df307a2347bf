// Kept offline: once the program has started, the page has the browser install its service
// worker (service-worker.js), which keeps every file of the site, so that from then on the
// page opens and reads with the network gone. Only then: a page whose files could not be
// fetched or run is not kept as it is, and its Try again still asks the server. Only secure
// pages (https, or the machine's own address) have service workers.
let registered = false;

export function keepOffline() {
  const workers = navigator.serviceWorker;
  if (!workers || registered) return;
  registered = true;
  // After the page's own files: the worker's fetches do not compete with them.
  const register = () => workers.register("service-worker.js").catch((e) => {
    console.warn("moxel: the page is not kept for use offline:", e.message);
  });
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
}
