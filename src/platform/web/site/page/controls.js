// The page's own controls keep the keys that work them: on a focused button (or link, or
// field) Enter and Space act on it, as everywhere on the web, and the reader, which listens
// to the keys of the whole document, never hears them then. Alt+Enter stays full screen's.
const CONTROLS = "button, a[href], input, select, textarea, summary, [role=button]";

export function keepControlKeys() {
  for (const type of ["keydown", "keyup"]) {
    // On the window, in the capture phase: before the program's listener on the document.
    window.addEventListener(type, (e) => {
      if (e.key !== "Enter" && e.key !== " ") return;
      if (e.altKey || !(e.target instanceof Element) || !e.target.closest(CONTROLS)) return;
      e.stopPropagation();
    }, { capture: true });
  }
}
