// What the page cannot get past by itself, said on the screen area itself in large light text
// on black: which file failed and why, or why the reader stopped, with a button to try again.
export function createFailure({ element, text, retry }) {
  let again = null;
  retry.addEventListener("click", () => {
    element.hidden = true;
    again?.();
  });
  return {
    // `lines`: one sentence each; `onRetry`: what Try again does.
    show(title, lines, onRetry) {
      again = onRetry;
      const heading = document.createElement("strong");
      heading.textContent = title;
      const list = document.createElement("ul");
      for (const line of lines) {
        const item = document.createElement("li");
        item.textContent = line;
        list.append(item);
      }
      text.replaceChildren(heading, list);
      element.hidden = false;
      retry.focus();
    },
    get shown() { return !element.hidden; },
  };
}
