// What the page says when something fails, in Debian's Chromium, headless: each file that
// cannot be fetched or compiled named on the screen with its reason and Try again, the sound
// that cannot be had, the console's bell, the page without JavaScript, and its icon. Each
// case is served from a copy of the site with one file missing or damaged.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/errors_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { copySite, expectFrame, launch, peek, screenPoint, sleep, startServer, until } from "./browser.mjs";

const site = process.env.MOXEL_SITE;
const frames = process.env.MOXEL_FRAMES;
assert.ok(site && frames, "MOXEL_SITE and MOXEL_FRAMES name the page and the rig's frames");

let browser;
const cleanups = [];
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
  for (const cleanup of cleanups.reverse()) cleanup();
});

// A copy of the site, served, with `change(folder)` made to it.
async function serveCopy(change) {
  const folder = copySite(site);
  change(folder);
  const server = await startServer(folder);
  cleanups.push(() => {
    server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  });
  return { folder, address: server.address };
}

async function open(address, query = "") {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.evaluateOnNewDocument(() => {
    window.bells = [];
    window.addEventListener("moxel-bell", (e) => bells.push(e.detail));
  });
  await page.goto(address + query);
  return page;
}

// The contrast of a colour on another, as the accessibility guidelines reckon it.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// The failure message: its text, where it lies against the screen's box, its colours.
const failureShown = (page) => page.evaluate(() => {
  const failure = document.getElementById("failure");
  const text = document.getElementById("failure-text");
  const r = failure.getBoundingClientRect(), d = document.getElementById("display").getBoundingClientRect();
  const retry = document.getElementById("retry");
  return {
    text: failure.innerText,
    onScreen: r.left === d.left && r.top === d.top && r.width === d.width && r.height === d.height,
    color: getComputedStyle(text).color,
    background: getComputedStyle(failure).backgroundColor,
    fontSize: parseFloat(getComputedStyle(text).fontSize),
    retry: !retry.hidden && retry.getBoundingClientRect().height >= 44,
  };
});

const damaged = (folder, name) => {
  const data = fs.readFileSync(path.join(folder, name));
  data.write("damaged!", 0);
  fs.writeFileSync(path.join(folder, name), data);
};

test("a file that cannot be fetched or compiled is named on the screen with its reason, and Try again starts", async () => {
  const cases = [
    ["glomwick", "missing", /glomwick, the issue's archive, could not be fetched: the server answered 404/],
    ["wickglom", "missing", /wickglom, the player driver, could not be fetched: the server answered 404/],
    ["moxel.js", "missing", /moxel\.js, the program's script, could not be fetched: the server answered 404/],
    ["moxel.wasm", "missing", /moxel\.wasm, the program, could not be fetched: the server answered 404/],
    ["moxel.wasm", "damaged", /moxel\.wasm, the program, could not be compiled \(CompileError/],
    ["moxel.js", "damaged", /moxel\.js, the program's script, could not be run \(SyntaxError/],
  ];
  for (const [name, how, reason] of cases) {
    const what = `${name} ${how}`;
    const { folder, address } = await serveCopy((f) => {
      if (how === "missing") fs.rmSync(path.join(f, name));
      else damaged(f, name);
    });
    const page = await open(address);
    await until(page, () => !document.getElementById("failure").hidden, `the message for ${what}`);
    const shown = await failureShown(page);
    assert.match(shown.text, reason, what);
    assert.ok(shown.onScreen, `${what}: on the screen's area`);
    assert.ok(contrast(shown.color, shown.background) >= 4.5, `${what}: contrast ${shown.color} on ${shown.background}`);
    assert.ok(shown.fontSize >= 16, `${what}: ${shown.fontSize} px`);
    assert.ok(shown.retry, `${what}: Try again, a finger high`);
    assert.equal(await page.evaluate(() => document.activeElement.id), "retry", `${what}: Try again has the focus`);

    // The file put right, Try again starts the reader.
    fs.copyFileSync(path.join(site, name), path.join(folder, name));
    await page.click("#retry");
    await until(page, () => document.getElementById("console").textContent.includes("Choose sound device"),
                `the quicksetup after trying again (${what})`);
    assert.equal(await page.$eval("#failure", (e) => e.hidden), true, what);
    await page.close();
  }
});

test("without the audio worklet the page says the sound is unavailable and why, and the reader goes on", async () => {
  const { address } = await serveCopy((f) => fs.rmSync(path.join(f, "moxel-audio.js")));
  const page = await open(address, "?keys=2912");
  await until(page, () => !document.getElementById("sound-note").hidden &&
                          document.getElementById("sound-note").textContent.includes("unavailable"), "the note");
  const note = await page.$eval("#sound-note", (e) => [e.textContent, getComputedStyle(e).color,
                                                        getComputedStyle(e.parentElement).backgroundColor]);
  assert.match(note[0], /^Sound is unavailable: moxel-audio\.js, the audio output, could not be fetched: the server answered 404.*The reader goes on in silence\.$/);
  assert.ok(contrast(note[1], note[2]) >= 4.5, `the note's contrast: ${note[1]} on ${note[2]}`);
  const p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await expectFrame(page, frames, "cover", { shot: "cover-silent" });
  await page.close();
});

test("the bell after a fatal error flashes the console before any key, beeps after one, and is never drawn", async () => {
  const { address } = await serveCopy((f) => damaged(f, "glomwick"));
  const page = await open(address);
  // Looked at without a user gesture, which puppeteer's own evaluation would be.
  let code = null;
  for (let i = 0; i < 300 && code === null; ++i) {
    await sleep(50);
    code = await peek(page, "moxelPage.exitCode");
  }
  assert.equal(code, 10);
  const text = await page.$eval("#console", (e) => e.textContent);
  assert.ok(text.includes("Fatal system error.\n\n"), "the bell's line is an empty line");
  assert.ok(!/[\x00-\x08]/.test(text), "no control character on the console");
  assert.deepEqual(await page.evaluate(() => bells), ["flash"], "nobody has pressed a key: the console flashes");

  // Start again is a click: the page may sound now. It starts from the files it has.
  const requests = [];
  // (The browser fetches the tab's icon whenever it likes.)
  page.on("request", (r) => { if (!r.url().endsWith("/favicon.png")) requests.push(r.url()); });
  await page.click("#restart");
  await until(page, () => bells.length === 2, "the second bell");
  assert.deepEqual(await page.evaluate(() => bells), ["flash", "beep"]);
  await until(page, () => moxelPage.exitCode === 10, "the second end");
  assert.deepEqual(requests, [], "nothing fetched to start again");
  await page.close();
});

test("the page without JavaScript says why it cannot run; the tab has the reader's icon", async () => {
  const server = await startServer(site);
  cleanups.push(() => server.stop());
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.setJavaScriptEnabled(false);
  await page.goto(server.address);
  const message = await page.evaluate(() => {
    const p = document.getElementById("noscript");
    const r = p?.getBoundingClientRect();
    const bar = [...document.getElementById("bar").children].filter((e) => e.getBoundingClientRect().width > 0);
    return p && { text: p.innerText, width: r.width, bar: bar.map((e) => e.id) };
  });
  assert.ok(message, "a message without JavaScript");
  assert.match(message.text, /needs JavaScript/);
  assert.ok(message.width > 300, "on the screen's area");
  assert.deepEqual(message.bar, [], "no promise of loading, no button that would do nothing");

  const icon = await page.$eval("link[rel=icon]", (l) => l.href);
  const response = await fetch(icon);
  assert.equal(response.status, 200);
  assert.equal(response.headers.get("content-type"), "image/png");
  const png = Buffer.from(await response.arrayBuffer());
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [32, 32], "a 32 x 32 icon");
  await page.close();
});
