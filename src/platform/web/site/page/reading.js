// What the page does with the page on the screen: the program's host says which it is (the
// block of the archive the program read and its page on the screen, or the contents page),
// and the page lays that page's text over the canvas, names it for a screen reader, keeps
// the address and searches the issue.
import { createAddressKeeper } from "./address.js";
import { createIssue } from "./issue.js";
import { createSearch } from "./search.js";
import { createTextLayer } from "./textlayer.js";

const CONTENTS_BYTES = 6 * 1640, INDEX_ENTRIES = 39;

export function createReading({ layer, announcer, searchField, searchPanel, onFollow }) {
  let program = null;  // the running program, as createMoxel made it
  let issue = null;
  let shown = { kind: "none" };
  let firstPageAt = 0;  // performance.now() when the first page (the contents) was shown
  const text = createTextLayer({ layer, announcer });
  // A key's name goes in through the program's heap: ccall would borrow the program's stack
  // while it is suspended in a wait, and never give it back.
  function playKey(code) {
    const bytes = new TextEncoder().encode(`${code}\0`);
    const at = program._malloc(bytes.length);
    program.HEAPU8.set(bytes, at);
    program._moxel_play_key(at);
    program._free(at);
  }
  const keeper = createAddressKeeper({ playKeys: (keys) => { if (program) keys.forEach(playKey); } });
  const search = createSearch({ field: searchField, panel: searchPanel, onFollow });

  function show() {
    if (!issue || shown.kind === "none") {
      text.hide();
      return;
    }
    if (shown.kind === "contents") {
      text.show(issue.contentsLines(shown.page), `Contents, page ${shown.page} of ${issue.contentsPages}`);
    } else {
      const article = issue.article(shown.article);
      text.show(issue.articleLines(shown.article, shown.page), `${article.title}, page ${shown.page} of ${shown.count}`);
    }
  }

  return {
    // The program started (again), and the archive's bytes: the program's tables are in its
    // memory now. Nothing is shown yet.
    start(instance, archive) {
      program = instance;
      shown = { kind: "none" };
      text.hide();
      keeper.restart();
      const memory = program.HEAPU8;
      const contents = memory.slice(program._moxel_contents_pages(), program._moxel_contents_pages() + CONTENTS_BYTES);
      const view = new DataView(memory.buffer, program._moxel_article_index(), INDEX_ENTRIES * 2);
      const firstPages = Array.from({ length: INDEX_ENTRIES }, (_, i) => view.getUint16(i * 2, true));
      issue = createIssue({ archive, contents, firstPages });
      keeper.setIssue(issue);
      search.setIssue(issue);
    },
    // The host's word on the screen (web_board.cpp's page_shown).
    shown({ kind, contentsPage, row, blockOffset, page }) {
      if (!issue) return;
      if (kind === 1) shown = { kind: "contents", page: contentsPage, row };
      else if (kind === 2) {
        const article = issue.articleAt(blockOffset);
        shown = article ? { kind: "article", article: article.number, page, count: article.count } : { kind: "none" };
      } else shown = { kind: "none" };
      if (!firstPageAt && shown.kind !== "none") firstPageAt = performance.now();
      show();
      keeper.shown(shown);
    },
    keysPlayed: keeper.keysPlayed,
    // The screen closed (the program left its graphics): no page is shown.
    screenClosed() {
      shown = { kind: "none" };
      text.hide();
    },
    // For a test or a curious reader: what is shown, and whether the reader is on its way
    // to an address.
    state: () => ({ ...shown, busy: keeper.busy() }),
    // When the first page was shown and when the reader last came to an address.
    times: () => ({ firstPageAt, arrivedAt: keeper.arrivedAt() }),
  };
}
