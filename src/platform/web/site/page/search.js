// Searching the issue: every line of the articles' 163 pages, decoded by the page from the
// archive, for lines holding all the words asked for. Each result names the article, the
// page and the line, and is a link to the page's address, which brings the reader there.
import { addressOf } from "./address.js";

const MOST_SHOWN = 100;

export function createSearch({ field, panel, onFollow }) {
  let lines = [];  // { article, page, line, text, lower }
  const summary = panel.querySelector(".summary");
  const list = panel.querySelector("ol");

  // Keys typed in the field are the field's, not the reader's: controls.js keeps them.
  function close() {
    panel.hidden = true;
  }

  function render() {
    const words = field.value.toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0 || words.join("").length < 2) {
      close();
      return;
    }
    const found = lines.filter((l) => words.every((w) => l.lower.includes(w)));
    list.replaceChildren(...found.slice(0, MOST_SHOWN).map((l) => {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = addressOf({ kind: "article", article: l.article.number, page: l.page });
      const where = document.createElement("span");
      where.className = "where";
      where.textContent = `${l.article.title}, page ${l.page} of ${l.article.count}, line ${l.line}`;
      const text = document.createElement("span");
      text.className = "text";
      text.textContent = l.text;
      link.append(where, text);
      item.append(link);
      return item;
    }));
    const more = found.length > MOST_SHOWN ? ` (the first ${MOST_SHOWN} shown)` : "";
    summary.textContent = found.length === 0 ? "Nothing found."
      : `${found.length} line${found.length === 1 ? "" : "s"} found${more}.`;
    panel.hidden = false;
  }

  field.addEventListener("input", render);
  field.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      field.value = "";
      close();
      onFollow();
    }
  });
  list.addEventListener("click", (e) => {
    if (e.target.closest("a")) {
      close();
      onFollow();
    }
  });

  return {
    // The issue's text, once the page has it.
    setIssue(issue) {
      lines = [];
      for (const article of issue.articles) {
        for (let page = 1; page <= article.count; ++page) {
          issue.articleLines(article.number, page).forEach((text, i) => {
            const trimmed = text.trim();
            if (trimmed) lines.push({ article, page, line: i + 1, text: trimmed, lower: trimmed.toLowerCase() });
          });
        }
      }
      field.disabled = false;
      if (field.value) render();
    },
  };
}
