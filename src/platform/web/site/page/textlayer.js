// The page's text over the canvas, as document viewers lay it: the 20 lines of the page on
// the screen, each over its row of the text area and stretched to its 80 cells, in text
// nobody sees (the canvas shows the glyphs) but that can be selected, copied, found with
// the browser's find and read by a screen reader. A polite live region names each new page.
import { ROWS } from "./issue.js";

export function createTextLayer({ layer, announcer }) {
  const lines = [];
  for (let r = 0; r < ROWS; ++r) {
    const line = document.createElement("div");
    line.className = "line";
    line.style.top = `${(r * 100) / ROWS}%`;
    layer.append(line);
    lines.push(line);
  }

  // Each line stretched to the layer's width: the font's own width of 80 characters is
  // whatever the browser's monospace font makes it.
  function fit() {
    if (layer.hidden) return;
    for (const line of lines) line.style.transform = "none";
    const width = layer.clientWidth;
    const natural = lines.map((line) => line.getBoundingClientRect().width);
    lines.forEach((line, i) => {
      if (natural[i] > 0) line.style.transform = `scaleX(${width / natural[i]})`;
    });
  }
  new ResizeObserver(fit).observe(layer);

  let named = "";
  return {
    // `text`: the page's 20 lines; `name`: what it is ("Contents, page 2 of 6"), said aloud
    // when it changes. Nothing: no page is shown.
    show(text, name) {
      layer.hidden = !text;
      if (!text) return;
      text.forEach((t, i) => { if (lines[i].textContent !== t) lines[i].textContent = t; });
      layer.setAttribute("aria-label", name);
      if (name !== named) announcer.textContent = name;
      named = name;
      fit();
    },
    hide() {
      layer.hidden = true;
      named = "";
    },
  };
}
