// The page's own controls keep the keys that work them, and the reader, which listens to the
// keys of the whole document, never hears them then: on a focused button or link Enter and
// Space act on it, as everywhere on the web, and in a field text is typed into (the search)
// every key is the field's. Alt+Enter stays full screen's everywhere.
const CONTROLS = "button, a[href], select, summary, [role=button]";
const FIELDS = "input, textarea, [contenteditable]";

function keptByControl(e) {
  if (e.altKey && e.key === "Enter") return false;
  if (!(e.target instanceof Element)) return false;
  if (e.target.closest(FIELDS)) return true;
  return (e.key === "Enter" || e.key === " ") && e.target.closest(CONTROLS) !== null;
}

export function keepControlKeys() {
  // A key comes up to whoever heard it go down, wherever the focus is by then: the reader
  // lets go of a key pressed on it (Tab into the search field), and never hears the release
  // of one it did not hear pressed.
  const kept = new Set();
  // On the window, in the capture phase: before the program's listener on the document.
  window.addEventListener("keydown", (e) => {
    if (!keptByControl(e)) {
      kept.delete(e.code);
      return;
    }
    kept.add(e.code);
    e.stopPropagation();
  }, { capture: true });
  window.addEventListener("keyup", (e) => {
    if (kept.delete(e.code)) e.stopPropagation();
  }, { capture: true });
  // A page without the focus hears no releases.
  window.addEventListener("blur", () => kept.clear());
}
