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
  // The page the last keys were played from, until the reader is seen to have left it: on a
  // slow machine the reader may act on a key after the screen has been still for a while, and
  // a step planned from the page it is leaving would play its keys twice (an Escape too many
  // leaves the reader).
  let leaving = null;
  let leaveTimer = 0;
  const LEAVE_MS = 3000;  // a reader that never leaves is given up on
  let arrivedAt = 0;  // performance.now() when the reader last came to an address
  const MOST_STEPS = 6;  // each step plays the keys to an article or a page: 3 reach any page

  function follow() {
    if (!shown || shown.kind === "none" || target) return;
    const address = addressOf(shown);
    if (location.hash !== address) history.replaceState(history.state, "", address);
  }

  const samePage = (a, b) => a.kind === b.kind && a.page === b.page && a.article === b.article && a.row === b.row;

  function stopLeaving() {
    leaving = null;
    clearTimeout(leaveTimer);
  }

  function step() {
    if (playing || leaving || !shown || shown.kind === "none" || !target) return;
    const keys = planKeys(shown, target, issue);
    if (keys.length === 0 || steps >= MOST_STEPS) {
      if (keys.length === 0) arrivedAt = performance.now();
      target = null;
      follow();
      return;
    }
    ++steps;
    playing = true;
    leaving = shown;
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
      if (leaving && !playing && !samePage(leaving, now)) stopLeaving();
      if (pending !== null && shown.kind !== "none") {
        // The first page shown: the contents, as the reader opens with them.
        const hash = pending;
        pending = null;
        goTo(hash);
      }
      follow();
      step();
    },
    // `settled`: false when the reader never came to rest after them; where it is is then
    // not known, and more keys planned from the page shown before could go past the address
    // (an Escape too many leaves the reader), so the way there ends.
    keysPlayed(settled = true) {
      playing = false;
      if (leaving && !samePage(leaving, shown)) stopLeaving();
      if (!settled) {
        console.warn("moxel: the reader did not settle on its way to", location.hash);
        stopLeaving();
        target = null;
        follow();
      }
      if (leaving) {
        leaveTimer = setTimeout(() => {
          if (!leaving) return;
          console.warn("moxel: the reader did not leave its page on its way to", location.hash);
          stopLeaving();
          target = null;
          follow();
        }, LEAVE_MS);
      }
      step();
    },
    // The program started again: no keys are on their way, and the reader, which starts over,
    // is followed from its first page.
    restart() {
      playing = false;
      stopLeaving();
      target = null;
      shown = null;
    },
    // Whether the reader is on its way to an address, and when it last came to one.
    busy: () => target !== null,
    arrivedAt: () => arrivedAt,
  };
}
