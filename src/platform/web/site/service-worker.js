// Keeps the reader for use offline. At the page's first visit the browser installs this
// worker, which keeps every file of the site in a cache named for this build; from then on
// the page's requests for them are answered from there, so the page opens and reads with
// the network gone. The build writes its file list and a version made from the files'
// contents below: a new build is a new worker, which the browser finds at the next visit and
// which keeps the new build's files at once. It takes over once no page of the old build is
// open any more (a page holds one build's files from its first request to its last; a
// worker taking over in the middle would answer its later requests, such as the audio
// worklet's, from another build), and then the old build's cache is deleted.
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;
// Several copies of the site on one origin keep apart.
const PREFIX = `moxel ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;
const KEPT = new Set(["./", ...FILES].map((name) => new URL(name, self.registration.scope).href));

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // From the server, not a copy the browser's own cache may hold of an older build.
    await cache.addAll([...KEPT].map((url) => new Request(url, { cache: "no-cache" })));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    // The page of the first visit, loaded before there was a worker, is kept from now on too.
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  // The page's address carries its keys and its place (?keys=..., #...): one page for all.
  if (request.mode === "navigate") url.search = "";
  url.hash = "";
  if (!KEPT.has(url.href)) return;  // not the site's: the network's as ever
  event.respondWith((async () => {
    const kept = await (await caches.open(CACHE)).match(url.href, { ignoreVary: true });
    return kept || fetch(request);
  })());
});
