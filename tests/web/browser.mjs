// What the web page's test and benchmark share: the page's server, Debian's Chromium through
// puppeteer-core, and reading the page's state.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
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

// Debian's Chromium, headless, in a fresh profile, with nothing reaching out to the network.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-default-apps",
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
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
