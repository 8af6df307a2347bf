// The web page in Debian's Chromium, headless: the text console, the canvas against the
// rig's frames pixel for pixel, keys, mouse and touch, full screen, the sound and the end.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/web_test.mjs
// DIR holds the rig's frames (webframes); screenshots of failures go there too.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { canvasRgb, launch, peek, screenPoint, settle, sleep, startServer, tap, until } from "./browser.mjs";

const site = process.env.MOXEL_SITE;
const frames = process.env.MOXEL_FRAMES;
assert.ok(site && frames, "MOXEL_SITE and MOXEL_FRAMES name the page and the rig's frames");

let server, browser;
before(async () => {
  server = await startServer(site);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

async function open(query, viewport = { width: 1000, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  await page.goto(server.address + query);
  return { page, problems };
}

const consoleText = (page) => page.$eval("#console", (e) => e.textContent);

async function expectFrame(page, name, shot = name) {
  await settle(page);
  const got = await canvasRgb(page);
  const want = fs.readFileSync(path.join(frames, `${name}.rgb`));
  assert.equal(got.length, want.length, `${name}: canvas size`);
  let differ = 0;
  const box = [640, 480, -1, -1];
  for (let i = 0; i < got.length; i += 3) {
    if (got[i] === want[i] && got[i + 1] === want[i + 1] && got[i + 2] === want[i + 2]) continue;
    ++differ;
    const x = (i / 3) % 640, y = Math.floor(i / 3 / 640);
    box[0] = Math.min(box[0], x); box[1] = Math.min(box[1], y);
    box[2] = Math.max(box[2], x); box[3] = Math.max(box[3], y);
  }
  if (differ) {
    fs.writeFileSync(path.join(frames, `page-${shot}.rgb`), got);
    await page.screenshot({ path: path.join(frames, `page-${shot}.png`) });
  }
  assert.equal(differ, 0, `${name}: ${differ} pixels differ from the rig's frame, within ${box}`);
}

test("the quicksetup on the page's console: keys ahead from ?keys=, then typed ones", async () => {
  const { page, problems } = await open("?keys=2");
  await until(page, () => document.getElementById("console").textContent.includes("Choose mixing rate"),
              "the rate question after the key given ahead");
  assert.equal(await page.$eval("#keypad", (e) => e.hidden), true, "no digits in the bar where there are keys");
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

test("on a touch screen the quicksetup is answered with the bar's digits or by tapping an answer", async () => {
  const { page, problems } = await open("", { width: 375, height: 667, isMobile: true, hasTouch: true });
  await until(page, () => document.getElementById("console").textContent.includes("5  No sound"), "the first question");
  assert.equal(await page.$eval("#keypad", (e) => e.hidden), false, "the digits in the bar");
  const tapOn = async (element) => {
    const box = await element.boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tapOn((await page.$$("#keypad button"))[1]);  // 2: a card, so the rate is asked
  await until(page, () => document.getElementById("console").textContent.includes("9  44 KHz"), "the rate question");
  // Only the question being asked has answers to tap; the cards listed before are text.
  const answers = await page.$$eval("#console .answer", (list) => list.map((e) => e.textContent));
  assert.deepEqual(answers.map((t) => t[0]), ["1", "2", "3", "4", "5", "6", "7", "8", "9"]);
  assert.ok(answers[8].endsWith("44 KHz"), answers[8]);
  await tapOn((await page.$$("#console .answer"))[8]);
  await until(page, () => document.getElementById("console").textContent.includes("Soundcard IRQ"), "the IRQ question");
  for (const digit of [0, 0]) await tapOn((await page.$$("#keypad button"))[digit]);  // IRQ 2, port 210h
  await until(page, () => !document.getElementById("screen").hidden, "the screen after the last answer");
  assert.equal(await page.$eval("#keypad", (e) => e.hidden), true, "no digits over the screen");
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
  assert.ok(Math.abs(size[2] / size[3] - 4 / 3) < 0.01 && size[2] > 640, `scaled up, 4:3: ${size}`);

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

  // Starting again runs the reader from its dialog.
  await Promise.all([page.waitForNavigation(), page.click("#restart")]);
  await until(page, () => moxelPage.exitCode === null && !document.getElementById("screen").hidden,
              "the reader running again");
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
