// The page's way to an address, without a browser: the keys it plays from what the screen
// shows, and what it does when the reader is slow to act on them.
//
//   node --test tests/web/address_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";

// The little of a browser the keeper uses: the address, history and the hashchange event.
const listeners = {};
globalThis.location = { hash: "" };
globalThis.history = { state: null, replaceState(state, title, address) { location.hash = address; } };
globalThis.window = { addEventListener(type, f) { (listeners[type] ??= []).push(f); } };
const { createAddressKeeper } = await import("../../src/platform/web/site/page/address.js");

// Two articles: the help (contents page 1, row 0, two pages) and the party report (contents
// page 4, row 4, seven pages).
const articles = {
  1: { number: 1, contentsPage: 1, row: 0, count: 2 },
  19: { number: 19, contentsPage: 4, row: 4, count: 7 },
};
const issue = { contentsPages: 6, article: (n) => articles[n] ?? null };
const contents = (page, row = -1) => ({ kind: "contents", page, row });
const article = (n, page) => ({ kind: "article", article: n, page, count: articles[n].count });

function keeper() {
  location.hash = "";
  listeners.hashchange = [];
  const played = [];
  const k = createAddressKeeper({ playKeys: (keys) => played.push(keys) });
  k.setIssue(issue);
  const follow = (hash) => {
    location.hash = hash;
    for (const f of listeners.hashchange) f();
  };
  return { k, played, follow };
}

test("an address is reached a step at a time, each planned from the page the reader shows", () => {
  const { k, played, follow } = keeper();
  k.shown(article(1, 1));
  assert.equal(location.hash, "#article-1-page-1", "the address follows the reader");
  follow("#article-19-page-5");
  assert.deepEqual(played, [["Escape"]]);
  k.shown(contents(1));
  k.keysPlayed(true);
  assert.deepEqual(played[1], ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowUp", ...Array(15).fill("ArrowUp"), "Enter"]);
  k.shown(article(19, 1));
  k.keysPlayed(true);
  assert.deepEqual(played[2], Array(4).fill("ArrowRight"));
  k.shown(article(19, 5));
  k.keysPlayed(true);
  assert.equal(played.length, 3);
  assert.equal(k.busy(), false);
  assert.equal(location.hash, "#article-19-page-5");
});

test("keys the reader acts on late are not played again: the next step waits until it leaves", () => {
  const { k, played, follow } = keeper();
  k.shown(article(1, 1));
  follow("#article-19-page-5");
  // The screen was still long enough, but the reader has not left the help yet.
  k.keysPlayed(true);
  k.shown(article(1, 1));
  assert.deepEqual(played, [["Escape"]], "no second Escape, which would leave the reader");
  assert.equal(k.busy(), true);
  k.shown(contents(1));
  assert.equal(played.length, 2);
  assert.equal(played[1][0], "ArrowRight", "the next step from the contents");
  k.restart();
});

test("a reader that did not settle, or never leaves its page, ends the way there where it is", async () => {
  const { k, played, follow } = keeper();
  k.shown(article(1, 1));
  follow("#article-19-page-5");
  k.keysPlayed(false);
  assert.equal(k.busy(), false);
  assert.equal(location.hash, "#article-1-page-1", "the address says where the reader is");

  follow("#article-19-page-5");
  assert.equal(played.length, 2);
  k.keysPlayed(true);
  await new Promise((r) => setTimeout(r, 3100));
  assert.equal(k.busy(), false, "given up on");
  assert.equal(played.length, 2);
  assert.equal(location.hash, "#article-1-page-1");
});
