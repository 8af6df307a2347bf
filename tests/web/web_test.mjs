// The web page in Debian's Chromium, headless: the text console, the canvas against the
// rig's frames pixel for pixel, keys, mouse and touch, full screen, the sound and the end.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/web_test.mjs
// DIR holds the rig's frames (webframes); screenshots of failures go there too.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as web from "./browser.mjs";
import { pageTests, peek, screenPoint, settle, sleep, tap, until } from "./browser.mjs";

const suite = pageTests();
const { frames, open } = suite;

const consoleText = (page) => page.$eval("#console", (e) => e.textContent);

const expectFrame = (page, name, shot = name) => web.expectFrame(page, frames, name, { shot });

test("the quicksetup on the page's console: keys ahead from ?keys=, then typed ones", async () => {
  const { page, problems } = await open("?keys=2");
  await until(page, () => document.getElementById("console").textContent.includes("Choose mixing rate"),
              "the rate question after the key given ahead");
  const text = await consoleText(page);
  for (const line of ["Moxel #04 quicksetup", "Choose sound device", "1  Sound Blaster - mono",
                      "5  No sound - no quality", "1  12 KHz", "9  44 KHz"]) {
    assert.ok(text.includes(line), `the console shows "${line}"`);
  }
  // Keys outside the question's range are passed over, as in the terminal.
  await tap(page, "0");
  await tap(page, "a");
  assert.ok(!(await consoleText(page)).includes("Soundcard IRQ"), "0 and a answer nothing");
  await tap(page, "1");
  await until(page, () => document.getElementById("console").textContent.includes("Soundcard IRQ"), "the IRQ question");
  const lines = (await consoleText(page)).split("\n");
  assert.ok(lines.length <= 26, `at most 25 rows and the cursor: ${lines.length}`);
  await tap(page, "1");
  await tap(page, "1");  // port 210h
  await until(page, () => !document.getElementById("screen").hidden, "the screen after the last answer");
  assert.deepEqual(problems, []);
  await page.close();
});

test("on a touch screen the quicksetup is answered with the answer buttons or by tapping an answer", async () => {
  const { page, problems } = await open("", { width: 375, height: 667, isMobile: true, hasTouch: true });
  await until(page, () => document.getElementById("console").textContent.includes("5  No sound"), "the first question");
  const tapOn = async (element) => {
    const box = await element.boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tapOn(await page.$("#answers button[data-key='2']"));  // a card, so the rate is asked
  await until(page, () => document.getElementById("console").textContent.includes("9  44 KHz"), "the rate question");
  // Only the question being asked has answers to tap; the cards listed before are text.
  const answers = await page.$$eval("#console .answer", (list) => list.map((e) => e.textContent));
  assert.deepEqual(answers.map((t) => t[0]), ["1", "2", "3", "4", "5", "6", "7", "8", "9"]);
  assert.ok(answers[8].endsWith("44 KHz"), answers[8]);
  await tapOn((await page.$$("#console .answer"))[8]);
  await until(page, () => document.getElementById("console").textContent.includes("Soundcard IRQ"), "the IRQ question");
  await tapOn(await page.$("#answers button[data-key='1']"));  // IRQ 2
  await until(page, () => document.getElementById("console").textContent.includes("Soundcard I/O"), "the I/O question");
  await tapOn(await page.$("#answers button[data-key='1']"));  // port 210h
  await until(page, () => !document.getElementById("screen").hidden, "the screen after the last answer");
  assert.equal(await page.$eval("#answers", (e) => e.hidden), true, "no answers over the screen");
  assert.deepEqual(problems, []);
  await page.close();
});

test("browsing with ?keys=5: the pages equal the rig's frames, the reader's keys stay with it, it ends", async () => {
  const { page, problems } = await open("?keys=5");
  await page.evaluate(() => {
    window.keyLog = [];
    window.addEventListener("keydown", (e) => keyLog.push([e.code, e.defaultPrevented]));
  });
  await until(page, () => !document.getElementById("screen").hidden, "the screen to open");
  const size = await page.$eval("#screen", (c) => [c.width, c.height, c.getBoundingClientRect().width,
                                                   c.getBoundingClientRect().height]);
  assert.deepEqual(size.slice(0, 2), [640, 480], "the drawing buffer is the screen's");
  assert.ok(size[2] * 3 === size[3] * 4 && size[2] > 640, `scaled up, exactly 4:3: ${size}`);

  // The pointer in canvas pixels at a scale of about 1.56.
  let p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await expectFrame(page, "cover");

  await tap(page, "a");  // no key of the reader: the browser keeps it
  await tap(page, "ArrowUp");
  await tap(page, "Enter");
  await expectFrame(page, "help1");
  await tap(page, "ArrowRight");
  await expectFrame(page, "help2");
  p = await screenPoint(page, 495, 403);  // the left-arrow button, tapped on a touch screen
  await page.touchscreen.tap(p.x, p.y);
  await expectFrame(page, "help1-tapped");
  p = await screenPoint(page, 573, 403);  // the right-arrow button, clicked
  await page.mouse.click(p.x, p.y, { delay: 60 });
  await expectFrame(page, "help2-clicked");
  await tap(page, "Escape");
  await expectFrame(page, "back");

  const log = await page.evaluate(() => keyLog);
  for (const [code, prevented] of log) {
    assert.equal(prevented, code !== "KeyA", `${code} ${prevented ? "taken from" : "left to"} the browser`);
  }

  await tap(page, "Escape");
  await until(page, () => moxelPage.exitCode !== null, "the end");
  assert.equal(await page.evaluate(() => moxelPage.exitCode), 0);
  assert.ok((await consoleText(page)).trimEnd().endsWith("The reader has ended (exit code 0)."));
  assert.equal(await page.$eval("#ended", (e) => e.hidden), false, "the button to start again");
  assert.equal(await page.$eval("#screen", (e) => e.hidden), true);

  // Starting again runs the reader from its dialog, from the files the page has: nothing is
  // fetched again.
  const requests = [];
  page.on("request", (r) => { if (!r.url().endsWith("/favicon.png")) requests.push(r.url()); });  // the tab's icon, whenever
  await page.click("#restart");
  await until(page, () => moxelPage.exitCode === null && !document.getElementById("screen").hidden,
              "the reader running again");
  p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await expectFrame(page, "cover", "cover-again");
  assert.deepEqual(requests, [], "no request to start again");
  assert.deepEqual(problems, []);
  await page.close();
});

test("Alt+Enter and the button switch full screen; the program never sees Alt+Enter", async () => {
  const { page, problems } = await open("?keys=5");
  await until(page, () => !document.getElementById("screen").hidden, "the screen to open");
  const p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  // Off the canvas: the reader's pointer rests on the status bar (and in full screen the
  // canvas moves under the person's pointer, which has not moved over it).
  await page.mouse.move(500, 795);
  await settle(page);
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter", { delay: 40 });
  await page.keyboard.up("Alt");
  await until(page, () => document.fullscreenElement?.id === "reader", "full screen");
  const box = await page.$eval("#screen", (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
  assert.ok(Math.abs(box[0] / box[1] - 4 / 3) < 0.01, `4:3 in full screen: ${box}`);
  await sleep(300);
  // Enter would have opened the highlighted article; the contents are still shown.
  await expectFrame(page, "cover-rest");
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter", { delay: 40 });
  await page.keyboard.up("Alt");
  await until(page, () => !document.fullscreenElement, "full screen left");
  await page.click("#fullscreen");
  await until(page, () => document.fullscreenElement?.id === "reader", "full screen from the button");
  await page.evaluate(() => document.exitFullscreen());
  assert.deepEqual(problems, []);
  await page.close();
});

test("with ?keys=2912 the sound starts at the first key and F3 silences it", async () => {
  const { page, problems } = await open("?keys=2912");
  // Looked at without a user gesture, as puppeteer's own evaluation would be one.
  let state = "none";
  for (let i = 0; i < 300 && state !== "suspended"; ++i) {
    await sleep(50);
    state = await peek(page, "moxelPage.audioState()");
  }
  assert.equal(state, "suspended", "the audio output waiting for a gesture");
  await sleep(1000);
  assert.equal(await peek(page, "moxelPage.audioState()"), "suspended", "no sound before a key");
  assert.equal(await peek(page, "document.getElementById('sound-note').hidden"), false, "the page says the sound waits");
  await tap(page, "a");
  await until(page, () => moxelPage.audioState() === "running", "the audio output running");
  assert.equal(await page.$eval("#sound-note", (e) => e.hidden), true);
  let loudest = 0;
  for (let i = 0; i < 40 && loudest < 0.01; ++i) {
    await sleep(50);
    loudest = Math.max(loudest, await page.evaluate(() => moxelPage.audioLevel()));
  }
  assert.ok(loudest >= 0.01, `the page plays music: level ${loudest}`);
  // The output keeps blocks ahead: a tenth of a second of the page's own work does not
  // leave it without sound.
  const dry = await peek(page, "moxelPage.audioUnderruns()");
  await page.evaluate(() => { const end = performance.now() + 100; while (performance.now() < end); });
  await sleep(500);
  assert.equal(await peek(page, "moxelPage.audioUnderruns()") - dry, 0, "no sound dropped for a busy page");
  await tap(page, "F3");
  await sleep(500);
  let after = 0;
  for (let i = 0; i < 20; ++i) {
    await sleep(50);
    after = Math.max(after, await page.evaluate(() => moxelPage.audioLevel()));
  }
  assert.equal(after, 0, "silence after F3");
  assert.deepEqual(problems, []);
  await page.close();
});

// The text layer's lines, and where each lies over the canvas in screen pixels.
async function textLayer(page) {
  return page.evaluate(() => {
    const c = document.getElementById("screen").getBoundingClientRect();
    return [...document.querySelectorAll("#text-layer .line")].map((e) => {
      const r = e.getBoundingClientRect();
      return { text: e.textContent, box: [(r.left - c.left) * 640 / c.width, (r.top - c.top) * 480 / c.height,
                                          r.width * 640 / c.width, r.height * 480 / c.height] };
    });
  });
}

const reading = (page) => page.evaluate(() => moxelPage.reading());
async function arrived(page, want, what) {
  try {
    await until(page, (w) => {
      const r = moxelPage.reading();
      return !r.busy && Object.entries(w).every(([k, v]) => r[k] === v);
    }, what, 15000, want);
  } catch (e) {
    const where = await page.evaluate(() => JSON.stringify({ reading: moxelPage.reading(), address: location.hash }));
    await page.screenshot({ path: path.join(frames, `failed-${want.kind}-${want.article ?? ""}-${want.page}.png`) });
    throw new Error(`${e.message}; the page: ${where}`);
  }
}

// The layer holds the page's text as the rig's table and archive have it, each line over its
// row; the browser's find finds `word` in it; the live region names the page.
async function expectText(page, name, word, said) {
  const want = fs.readFileSync(path.join(frames, `${name}.txt`), "utf8").split("\n").slice(0, 20);
  await until(page, (w) => [...document.querySelectorAll("#text-layer .line")].map((e) => e.textContent).join("\n") === w,
              `the text of ${name}`, 5000, want.join("\n"));
  const lines = await textLayer(page);
  lines.forEach(({ box: [x, y, w, h] }, row) => {
    const near = (a, b) => Math.abs(a - b) < 0.5;
    assert.ok(near(x, 0) && near(y, 16 * row) && near(w, 640) && near(h, 16), `${name}: line ${row} lies at ${[x, y, w, h]}`);
  });
  const found = await page.evaluate((w) => {
    getSelection().removeAllRanges();
    if (!window.find(w, false, false, true)) return "not found";
    const node = getSelection().anchorNode;
    return node?.parentElement?.closest("#text-layer") ? getSelection().toString() : "found elsewhere";
  }, word);
  assert.equal(found, word, `${name}: the browser's find`);
  assert.equal(await page.$eval("#page-name", (e) => e.textContent), said);
  assert.equal(await page.$eval("#text-layer", (e) => e.getAttribute("aria-label")), said);
}

test("the text of the page lies over the canvas, follows the pages and is found, selected and named", async () => {
  const { page, problems } = await open("?keys=5");
  await arrived(page, { kind: "contents", page: 1 }, "the contents");
  let p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await settle(page);
  for (let i = 0; i < 3; ++i) await tap(page, "ArrowRight", 500);
  await until(page, () => location.hash === "#contents-4", "the address of contents page 4");
  await expectText(page, "contents-4", "Soggy", "Contents, page 4 of 6");

  // Addresses followed from here: the help, then the party report's page with its picture.
  await page.evaluate(() => { location.hash = "#article-1-page-1"; });
  await arrived(page, { kind: "article", article: 1, page: 1 }, "the help's page 1");
  await expectText(page, "article-1-page-1", "QUICKSETUP", "Help, page 1 of 2");
  await page.evaluate(() => { location.hash = "#article-19-page-5"; });
  await arrived(page, { kind: "article", article: 19, page: 5 }, "the party report's page 5");
  await expectText(page, "article-19-page-5", "cucumber", "Soggy Bits '95 - the party report, page 5 of 7");

  // Dragged over row 1 from the left of its column 1 to the left of column 33: the words
  // under the pointer, which the canvas draws there, are selected.
  await page.evaluate(() => getSelection().removeAllRanges());
  p = await screenPoint(page, 8 + 2, 16 + 8);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  p = await screenPoint(page, 8 * 33 + 2, 16 + 8);
  await page.mouse.move(p.x, p.y, { steps: 8 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => getSelection().toString()), "Then the moment everybody waited");
  const { kind, article, page: shown, count, busy } = await reading(page);
  assert.deepEqual({ kind, article, shown, count, busy }, { kind: "article", article: 19, shown: 5, count: 7, busy: false });
  assert.deepEqual(problems, []);
  await page.close();
});

test("#article-19-page-5 opened fresh shows the page as the rig draws it; the address follows the reader", async () => {
  const { page, problems } = await open("?keys=5#article-19-page-5");
  await arrived(page, { kind: "article", article: 19, page: 5 }, "the party report's page 5");
  const { firstPageAt, arrivedAt } = await page.evaluate(() => moxelPage.readingTimes());
  assert.ok(firstPageAt > 0 && arrivedAt - firstPageAt < 2000,
            `there ${Math.round(arrivedAt - firstPageAt)} ms after the contents appeared`);
  const p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await expectFrame(page, "article-19-page-5");
  await tap(page, "ArrowRight");
  await until(page, () => location.hash === "#article-19-page-6", "the address of page 6");
  assert.equal(await page.evaluate(() => location.search), "?keys=5");
  await settle(page);
  await tap(page, "Escape");
  await until(page, () => location.hash === "#contents-4", "the contents page the article is on");
  assert.deepEqual(problems, []);
  await page.close();
});

test("an address of no page opens the contents", async () => {
  for (const hash of ["#article-19-page-8", "#contents-7", "#somewhere"]) {
    const { page, problems } = await open(`?keys=5${hash}`);
    await until(page, () => location.hash === "#contents-1", `${hash}: the address of the contents`);
    await sleep(300);
    const { kind, page: shown, busy } = await reading(page);
    assert.deepEqual({ kind, shown, busy }, { kind: "contents", shown: 1, busy: false }, hash);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test("searching the issue: a search for wristbands lists the party report, a result takes the reader there", async () => {
  const { page, problems } = await open("?keys=5");
  await arrived(page, { kind: "contents", page: 1 }, "the contents");
  await settle(page);
  await page.click("#search");
  await page.keyboard.type("wristbands");
  await until(page, () => !document.getElementById("search-results").hidden, "the results");
  const results = await page.$$eval("#search-results a", (list) => list.map((a) => [a.getAttribute("href"),
                                                                                   a.querySelector(".where").textContent]));
  assert.deepEqual(results, [["#article-19-page-2", "Soggy Bits '95 - the party report, page 2 of 7, line 8"]]);
  assert.equal(await page.$eval("#search-results .text", (e) => e.textContent),
               "told everybody proudly. By Saturday the orgas had sold 587 wristbands,");
  assert.equal(await page.$eval("#search-results .summary", (e) => e.textContent), "1 line found.");
  // All the words asked for, on one line, in any case.
  await page.evaluate(() => { document.getElementById("search").value = ""; });
  await page.keyboard.type("VOTE wristband");
  await until(page, () => document.querySelectorAll("#search-results a").length === 2, "two lines");
  assert.deepEqual(await page.$$eval("#search-results .where", (list) => list.map((e) => e.textContent)), [
    "Soggy Bits '95 - the party report, page 2 of 7, line 4",
    "Soggy Bits '95 - the results, page 1 of 4, line 5",
  ]);
  // Keys typed in the field are the field's, not the reader's.
  await tap(page, "ArrowRight");
  await tap(page, "Enter");
  await sleep(300);
  assert.equal(await page.evaluate(() => location.hash), "#contents-1");
  await page.click("#search-results li:first-child a");
  await arrived(page, { kind: "article", article: 19, page: 2 }, "the result's page");
  assert.equal(await page.evaluate(() => location.hash), "#article-19-page-2");
  assert.equal(await page.$eval("#search-results", (e) => e.hidden), true);
  // Back goes to the page before the result.
  await page.goBack();
  await arrived(page, { kind: "contents", page: 1 }, "the contents again");
  assert.deepEqual(problems, []);
  await page.close();
});

test("a key held on the reader and let go in the search field comes up for the reader", async () => {
  const { page, problems } = await open("?keys=5");
  await arrived(page, { kind: "contents", page: 1 }, "the contents");
  await settle(page);
  // Shift held as the field is clicked, let go there: had the field kept the release, the
  // reader would hold Shift, and the keys of an address wait for every key to be up.
  await page.keyboard.down("Shift");
  await sleep(100);
  await page.click("#search");
  await page.keyboard.up("Shift");
  await page.evaluate(() => { location.hash = "#article-1-page-2"; });
  await arrived(page, { kind: "article", article: 1, page: 2 }, "the help's page 2");
  assert.equal(await page.evaluate(() => document.activeElement.id), "search", "the field keeps the focus");
  assert.deepEqual(problems, []);
  await page.close();
});
