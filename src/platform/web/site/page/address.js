// Every page an address: #contents-4 for contents page 4, #article-19-page-5 for page 5 of
// article 19. The address follows the reader (history.replaceState, so Back still leaves
// what came before); an address opened, or followed from a link such as a search result,
// brings the reader there with its own keys, played by the program's host as a person's.
// An address that names no page of the issue leaves the reader where it is.

// What the screen shows, as the page knows it (reading.js): { kind: "contents", page, row }
// with row -1 when none is highlighted, or { kind: "article", article, page, count }.
export function addressOf(shown) {
  if (shown.kind === "contents") return `#contents-${shown.page}`;
  if (shown.kind === "article") return `#article-${shown.article}-page-${shown.page}`;
  return "";
}

// The page an address names, or null.
export function parseAddress(hash, issue) {
  let m = /^#contents-([1-9]\d*)$/.exec(hash);
  if (m) {
    const page = Number(m[1]);
    return page <= issue.contentsPages ? { kind: "contents", page } : null;
  }
  m = /^#article-([1-9]\d*)-page-([1-9]\d*)$/.exec(hash);
  if (!m) return null;
  const article = issue.article(Number(m[1])), page = Number(m[2]);
  return article && page <= article.count ? { kind: "article", article: article.number, page } : null;
}

const times = (key, n) => Array(Math.max(0, n)).fill(key);
const towards = (from, to, down, up) => times(to > from ? down : up, Math.abs(to - from));
// Beyond this many articles away the way through the contents is shorter than paging
// through the articles between.
const NEAR_ARTICLES = 3;

// The reader's keys (KeyboardEvent.code) that take it from `shown` a step closer to
// `target`, as a person would go: [] when it is there. Each step ends where the page looks
// again (a new article opened, or the contents after Esc).
export function planKeys(shown, target, issue) {
  if (shown.kind === "article") {
    if (target.kind === "article" && target.article === shown.article) {
      return towards(shown.page, target.page, "ArrowRight", "ArrowLeft");
    }
    // Up and Down in an article open the one before or after it, at its page 1.
    if (target.kind === "article" && Math.abs(target.article - shown.article) <= NEAR_ARTICLES) {
      return towards(shown.article, target.article, "ArrowDown", "ArrowUp");
    }
    return ["Escape"];
  }
  if (shown.kind !== "contents") return [];
  const goal = target.kind === "contents" ? { page: target.page } : issue.article(target.article);
  const keys = towards(shown.page, goal.contentsPage ?? goal.page, "ArrowRight", "ArrowLeft");
  if (target.kind === "article") {
    // The highlight stays on its row across a page turn. With no row chosen Up chooses the
    // last; Up and Down between rows 0 and 19 never turn the page.
    let row = shown.row;
    if (row < 0) {
      keys.push("ArrowUp");
      row = 19;
    }
    keys.push(...towards(row, goal.row, "ArrowDown", "ArrowUp"), "Enter");
  }
  return keys;
}

// Follows the reader in the address and takes it to the addresses opened. `playKeys(keys)`
// hands keys to the program, which answers with keysPlayed() once they have settled.
export function createAddressKeeper({ playKeys }) {
  let issue = null;
  let shown = null;
  let target = null;
  let pending = location.hash;  // the address the page was opened with, until the issue is known
  let playing = false;
  let steps = 0;
  let arrivedAt = 0;  // performance.now() when the reader last came to an address
  const MOST_STEPS = 6;  // each step plays the keys to an article or a page: 3 reach any page

  function follow() {
    if (!shown || shown.kind === "none" || target) return;
    const address = addressOf(shown);
    if (location.hash !== address) history.replaceState(history.state, "", address);
  }

  function step() {
    if (playing || !shown || shown.kind === "none" || !target) return;
    const keys = planKeys(shown, target, issue);
    if (keys.length === 0 || steps >= MOST_STEPS) {
      if (keys.length === 0) arrivedAt = performance.now();
      target = null;
      follow();
      return;
    }
    ++steps;
    playing = true;
    playKeys(keys);
  }

  function goTo(hash) {
    target = parseAddress(hash, issue);
    steps = 0;
    // An address of no page: the reader stays, and the address says where it is.
    if (!target) follow();
    step();
  }

  window.addEventListener("hashchange", () => {
    if (issue) goTo(location.hash);
    else pending = location.hash;
  });

  return {
    setIssue(known) {
      issue = known;
    },
    shown(now) {
      shown = now;
      if (pending !== null && shown.kind !== "none") {
        // The first page shown: the contents, as the reader opens with them.
        const hash = pending;
        pending = null;
        goTo(hash);
      }
      follow();
      step();
    },
    keysPlayed() {
      playing = false;
      step();
    },
    // The program started again: no keys are on their way, and the reader, which starts over,
    // is followed from its first page.
    restart() {
      playing = false;
      target = null;
      shown = null;
    },
    // Whether the reader is on its way to an address, and when it last came to one.
    busy: () => target !== null,
    arrivedAt: () => arrivedAt,
  };
}
