// The page's own controls in Debian's Chromium, headless: any one input is enough. The
// quicksetup answered with the mouse alone, the touch screen's action bar on a phone, Enter
// and Space on a focused button, and Save picture.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/controls_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { expectFrame, pageTests, pngRgb, screenPoint, settle, sleep, tap, until } from "./browser.mjs";

const suite = pageTests();
const { frames, open } = suite;

// The question the answer bar offers, once it is `title`: its buttons' labels.
async function answersTo(page, title) {
  await until(page, (t) => document.getElementById("answers-question")?.textContent === t &&
                           !document.getElementById("answers").hidden, `the question "${title}"`, 15000, title);
  return page.$$eval("#answers button", (list) => list.map((b) => b.textContent));
}

// The console's cursor is on the screen: the lines and the cursor's row fit its 25 rows.
const cursorShown = (page) => page.$eval("#console", (e) => e.scrollHeight <= e.clientHeight + 1);

test("the mouse alone answers every question with its buttons, turns the contents and opens an article", async () => {
  const { page, problems } = await open("");
  const questions = [
    ["Choose sound device", ["1 Sound Blaster - mono", "2 Sound Blaster Pro - mono", "3 Sound Blaster Pro - stereo",
                             "4 Gravis Ultrasound - stereo", "5 No sound - no quality"], "2"],
    ["Choose mixing rate", ["1 12 KHz", "2 16 KHz", "3 20 KHz", "4 24 KHz", "5 28 KHz", "6 32 KHz", "7 36 KHz",
                            "8 40 KHz", "9 44 KHz"], "9"],
    ["Soundcard IRQ", ["1 IRQ 2", "2 IRQ 3", "3 IRQ 5", "4 IRQ 7"], "3"],
    ["Soundcard I/O", ["1 210h", "2 220h", "3 230h", "4 240h", "5 250h", "6 260h", "7 270h", "8 280h"], "2"],
  ];
  for (const [title, labels, answer] of questions) {
    assert.deepEqual(await answersTo(page, title), labels, title);
    assert.ok(await cursorShown(page), `the cursor is on the screen at "${title}"`);
    await page.click(`#answers button[data-key='${answer}']`);
  }
  await until(page, () => !document.getElementById("screen").hidden, "the screen after the last answer");
  assert.equal(await page.$eval("#answers", (e) => e.hidden), true, "no answers while nothing is asked");
  assert.equal(await page.$eval("#actions", (e) => e.hidden), true, "no action bar without a touch screen");

  // Over the row to be opened, which the contents select; then the panel's right arrow turns
  // to the next contents page.
  let p = await screenPoint(page, 200, 120);
  await page.mouse.move(p.x, p.y);
  await settle(page);
  p = await screenPoint(page, 573, 403);
  await page.mouse.click(p.x, p.y, { delay: 60 });
  await expectFrame(page, frames, "mouse-contents2");
  p = await screenPoint(page, 200, 120);
  await page.mouse.click(p.x, p.y, { delay: 60 });
  await expectFrame(page, frames, "mouse-article");
  assert.deepEqual(problems, []);
  await page.close();
});

test("on a phone, the answers and the action bar are a finger's size, on the screen, and browse", async () => {
  const viewport = { width: 375, height: 667, isMobile: true, hasTouch: true };
  const { page, problems } = await open("", viewport);
  const tapOn = async (selector) => {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(150);
  };
  // Every target within the page as it is shown, at least 44 CSS pixels each way.
  const targets = (selector) => page.$$eval(selector, (list) => list.map((b) => {
    const r = b.getBoundingClientRect();
    return { label: b.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }));
  const expectReachable = (list) => {
    for (const t of list) {
      assert.ok(t.bottom - t.top >= 44 && t.right - t.left >= 44, `${t.label}: ${t.right - t.left} x ${t.bottom - t.top}`);
      assert.ok(t.left >= 0 && t.top >= 0 && t.right <= viewport.width && t.bottom <= viewport.height,
                `${t.label} is on the screen: ${JSON.stringify(t)}`);
    }
  };

  await answersTo(page, "Choose sound device");
  expectReachable(await targets("#answers button"));
  await tapOn("#answers button[data-key='5']");
  await until(page, () => !document.getElementById("screen").hidden, "the screen");
  // A tap on the status line, before the contents look at the pointer, keeps it out of the
  // text; then the bar's keys: Up to the help's row, open it, its next page, back to the
  // contents. The text area is compared: where the pointer rests is the pointer's business.
  const p = await screenPoint(page, 530, 470);
  await page.touchscreen.tap(p.x, p.y);
  const bar = await targets("#actions button");
  assert.deepEqual(bar.map((t) => t.label), ["F1 Tune 1", "F2 Tune 2", "F3 Music off", "\u2190 Previous",
                                             "\u2191 Up", "\u2193 Down", "\u2192 Next", "Enter Open", "Esc Exit"]);
  expectReachable(bar);
  const box = await page.$eval("#screen", (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
  assert.ok(box[0] * 3 === box[1] * 4, `the screen exactly 4:3: ${box}`);

  await settle(page);
  await tapOn("#actions button[data-usage='82']");
  await tapOn("#actions button[data-usage='40']");
  await expectFrame(page, frames, "help1", { rows: 320, shot: "touch-help1" });
  await tapOn("#actions button[data-usage='79']");
  await expectFrame(page, frames, "help2", { rows: 320, shot: "touch-help2" });
  await tapOn("#actions button[data-usage='41']");
  await expectFrame(page, frames, "back", { rows: 320, shot: "touch-back" });
  await tapOn("#actions button[data-usage='41']");
  await until(page, () => moxelPage.exitCode === 0, "the end");
  assert.equal(await page.$eval("#actions", (e) => e.hidden), true, "no action bar at the end");
  assert.deepEqual(problems, []);
  await page.close();
});

test("Enter and Space act on a focused button and never reach the reader; Save picture saves the screen", async () => {
  const { page, problems } = await open("?keys=5");
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-downloads-"));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await until(page, () => !document.getElementById("screen").hidden, "the screen");
    const p = await screenPoint(page, 300, 420);
    await page.mouse.move(p.x, p.y);
    await expectFrame(page, frames, "cover");

    // Enter on Save picture saves the picture; the reader would have opened the selected row.
    await page.focus("#save-picture");
    await tap(page, "Enter");
    const saved = path.join(downloads, "moxel-04.png");
    for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await sleep(50);
    await sleep(200);
    const png = pngRgb(saved);
    assert.deepEqual([png.width, png.height], [640, 480]);
    assert.ok(png.rgb.equals(fs.readFileSync(path.join(frames, "cover.rgb"))), "the picture is the screen's frame");
    await expectFrame(page, frames, "cover", { shot: "cover-after-enter" });
    assert.equal(await page.evaluate(() => document.activeElement.id), "save-picture", "the button keeps the focus");

    // Space on Full screen switches it.
    await page.focus("#fullscreen");
    await tap(page, "Space");
    await until(page, () => document.fullscreenElement?.id === "reader", "full screen from Space");
    await page.evaluate(() => document.exitFullscreen());
    await expectFrame(page, frames, "cover", { shot: "cover-after-space" });

    // Clicked with the mouse, the button gives the keys back to the reader.
    await page.click("#save-picture");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "save-picture");
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
    fs.rmSync(downloads, { recursive: true, force: true, maxRetries: 5 });
  }
});
