// What the web page's tests and benchmark share: the page's server, Debian's Chromium and
// Firefox ESR through puppeteer-core, and reading the page's state.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");

// tools/serve-web on a free port; resolves to its address once it listens.
export async function startServer(site) {
  const server = spawn("python3", [path.join(root, "tools/serve-web"), site, "--port", "0", "--quiet"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = /http:\/\/[\d.:]+\//.exec(text);
      if (m) resolve(m[0]);
    });
    server.on("exit", (code) => reject(new Error(`serve-web ended with ${code}`)));
  });
  return { address, stop: () => server.kill() };
}

// Debian's Chromium, headless, in a fresh profile, with nothing reaching out to the network;
// `extraArgs` are more of its switches.
export async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-default-apps", ...extraArgs,
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Debian's Firefox ESR, headless, in a fresh profile, driven through WebDriver BiDi.
export async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      // Nothing of its own reaching out to the network.
      "app.update.enabled": false,
      "browser.safebrowsing.malware.enabled": false,
      "browser.safebrowsing.phishing.enabled": false,
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
    },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A copy of the site in a fresh folder, for a test that damages or removes its files.
export function copySite(site) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-site-"));
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The value of `expression` in the page, evaluated as the page's own script would be: unlike
// page.evaluate, with no user gesture, which would let the page sound before any key.
export async function peek(page, expression) {
  const cdp = await page.createCDPSession();
  try {
    const { result, exceptionDetails } = await cdp.send("Runtime.evaluate",
      { expression, returnByValue: true, userGesture: false });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  } finally {
    await cdp.detach();
  }
}

// Waits until `test` (evaluated in the page) is true.
export async function until(page, test, what, timeout = 15000, ...args) {
  try {
    await page.waitForFunction(test, { timeout, polling: 20 }, ...args);
  } catch (e) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

// Waits until the canvas has shown no new frame for `quietMs`, counted from now at the
// earliest: what was just done may not have drawn anything yet.
export async function settle(page, quietMs = 600, timeout = 15000) {
  const since = await page.evaluate(() => performance.now());
  await until(page, (q, t) => !document.getElementById("screen").hidden && moxelPage.frames > 0 &&
                              performance.now() - Math.max(moxelPage.lastFrameAt, t) > q,
              "the screen to settle", timeout, quietMs, since);
}

// The canvas as 640 x 480 RGB bytes.
export async function canvasRgb(page) {
  const text = await page.evaluate(() => {
    const d = document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 480).data;
    const parts = [];
    for (let start = 0; start < d.length; start += 4 * 8192) {
      let s = "";
      for (let i = start; i < Math.min(d.length, start + 4 * 8192); i += 4) {
        s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      }
      parts.push(s);
    }
    return btoa(parts.join(""));
  });
  return Buffer.from(text, "base64");
}

// Compares the canvas, once it has settled, with the rig's frame `name` in the folder
// `frames`: every pixel, or those of the first `rows` rows. A frame that differs is kept
// beside the rig's as page-<shot>.rgb with a screenshot.
export async function expectFrame(page, frames, name, { shot = name, rows = 480 } = {}) {
  await settle(page);
  const got = (await canvasRgb(page)).subarray(0, rows * 640 * 3);
  const want = fs.readFileSync(path.join(frames, `${name}.rgb`)).subarray(0, rows * 640 * 3);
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

// The pixels of an 8-bit RGB or RGBA PNG as RGB bytes, with its width and height.
export function pngRgb(file) {
  const data = fs.readFileSync(file);
  assert.equal(data.subarray(1, 4).toString(), "PNG", `${file} is a PNG`);
  let width = 0, height = 0, type = 0;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const kind = data.subarray(at + 4, at + 8).toString();
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, "8 bits a sample");
      type = body[9];
      assert.equal(body[12], 0, "not interlaced");
    } else if (kind === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  assert.ok(type === 2 || type === 6, `colour type ${type}`);
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const lines = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? lines[y * stride + i - bpp] : 0;
      const b = y > 0 ? lines[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? lines[(y - 1) * stride + i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      lines[y * stride + i] = (line[i] + predictor) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, o = 0; i < lines.length; i += bpp) {
    rgb[o++] = lines[i]; rgb[o++] = lines[i + 1]; rgb[o++] = lines[i + 2];
  }
  return { width, height, rgb };
}

// Where a pixel of the screen's 640 x 480 lies in the page, at whatever size it is shown: a
// whole CSS pixel inside it, as mouse events carry whole pixels.
export async function screenPoint(page, x, y) {
  return page.evaluate((px, py) => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const inside = (origin, size, pixels, p) => {
      const from = origin + p * size / pixels, to = origin + (p + 1) * size / pixels;
      const whole = Math.ceil(from);
      return whole < to ? whole : (from + to) / 2;
    };
    return { x: inside(r.left, r.width, 640, px), y: inside(r.top, r.height, 480, py) };
  }, x, y);
}

// A key pressed and let go as a person would, with a pause after it.
export async function tap(page, key, pause = 150) {
  await page.keyboard.press(key, { delay: 40 });
  await sleep(pause);
}

// What a file of the page's tests shares: the built site and the rig's frames it is given
// (MOXEL_SITE, MOXEL_FRAMES), one server and one browser for all its tests, started before
// them and stopped after, and a page opened at an address of the site with its errors kept.
export function pageTests(launchBrowser = launch) {
  const suite = { site: process.env.MOXEL_SITE, frames: process.env.MOXEL_FRAMES, server: null, browser: null };
  assert.ok(suite.site && suite.frames, "MOXEL_SITE and MOXEL_FRAMES name the page and the rig's frames");
  before(async () => {
    suite.server = await startServer(suite.site);
    suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    suite.server?.stop();
  });
  suite.open = async (query, viewport = { width: 1000, height: 800 }) => {
    const page = await suite.browser.newPage();
    await page.setViewport(viewport);
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
    await page.goto(suite.server.address + query);
    return { page, problems };
  };
  return suite;
}
