// The web page's figures: time from opening the page to the cover, a page turn against the
// native reader's, the page's total transfer, and the CPU of the browser while the reader
// sits in the contents beside the native reader's.
//
//   node bench/web.mjs build-web/site [seconds]      (make bench-web)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, root, settle, sleep, startServer, until } from "../tests/web/browser.mjs";

const site = process.argv[2] || "build-web/site";
const seconds = Number(process.argv[3] || 20);
const ROUNDS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const FRAME_MS = 1000 / 60;

const server = await startServer(site);
const browser = await launch();

async function freshPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  let bytes = 0;
  const sizes = new Map();
  cdp.on("Network.responseReceived", (e) => sizes.set(e.requestId, e.response.url));
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  await page.goto(server.address + query);
  return { page, transfer: () => bytes };
}

// Opening the page to the cover: the time of the last frame of the fade-in, from the start
// of the navigation (performance.now()'s origin).
const toCover = [], toScreen = [], transfers = [];
for (let i = 0; i < ROUNDS; ++i) {
  const { page, transfer } = await freshPage("?keys=5");
  await settle(page, 700);
  toCover.push(await page.evaluate(() => moxelPage.lastFrameAt));
  toScreen.push(await page.evaluate(() => moxelPage.screenAt));
  transfers.push(transfer());
  await page.close();
}

// A page turn: from the key's event to the last frame the turn drew, in the contents.
const turns = [];
{
  const { page } = await freshPage("?keys=5");
  await settle(page, 700);
  for (let i = 0; i < ROUNDS * 2; ++i) {
    const key = i % 2 ? "ArrowLeft" : "ArrowRight";
    await page.evaluate(() => {
      window.turnStart = null;
      window.addEventListener("keydown", (e) => { window.turnStart = e.timeStamp; }, { once: true, capture: true });
    });
    await page.keyboard.press(key, { delay: 40 });
    await settle(page, 700);
    turns.push(await page.evaluate(() => moxelPage.lastFrameAt - window.turnStart));
  }
  await page.close();
}
// The native reader draws the same turn in the frames the rig counts (it presents at every
// retrace, and reads its keys once a frame, as the page does).
const nativeFrames = Number(execFileSync(path.join(root, "build/tests/web/turnframes"), [path.join(root, "build/issue")])
  .toString().trim());

// The browser's CPU in the contents, silence: the renderer process, and all of Chromium's.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(")").pop().trim().split(/\s+/);
  return (Number(fields[11]) + Number(fields[12])) / 100;
}
function chromiumProcesses() {
  const browserPid = browser.process().pid;
  const all = [browserPid];
  for (let i = 0; i < all.length; ++i) {
    const children = `/proc/${all[i]}/task/${all[i]}/children`;
    if (fs.existsSync(children)) all.push(...fs.readFileSync(children, "utf8").trim().split(/\s+/).filter(Boolean).map(Number));
  }
  return all.map((pid) => {
    let cmd = "";
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { /* gone */ }
    return { pid, renderer: cmd.includes("--type=renderer") };
  });
}
async function cpuOf(page) {
  const procs = chromiumProcesses();
  const before = procs.map((p) => { try { return cpuSeconds(p.pid); } catch { return 0; } });
  await sleep(seconds * 1000);
  const used = procs.map((p, k) => { try { return cpuSeconds(p.pid) - before[k]; } catch { return 0; } });
  // The other pages are closed: the one renderer left is this page's.
  return [100 * used.filter((_, k) => procs[k].renderer).reduce((a, b) => a + b, 0) / seconds,
          100 * used.reduce((a, b) => a + b, 0) / seconds];
}
// The floor: a page that does nothing but wake 60 times a second.
const floorCpu = [];
const rendererCpu = [], chromiumCpu = [];
for (let i = 0; i < 3; ++i) {
  const floor = await browser.newPage();
  await floor.goto("data:text/html,<script>(function tick() { setTimeout(tick, 1000 / 60); })()</script>");
  await sleep(1000);
  floorCpu.push((await cpuOf(floor))[0]);
  await floor.close();

  const { page } = await freshPage("?keys=5");
  await settle(page, 700);
  await sleep(2000);
  const [renderer, all] = await cpuOf(page);
  rendererCpu.push(renderer);
  chromiumCpu.push(all);
  await page.close();
}
await browser.close();
server.stop();

// The native reader in the same run, in a window under Xvfb, for the same time.
const native = await new Promise((resolve) => {
  const p = spawn("python3", [path.join(root, "bench/native_idle.py"), path.join(root, "build/moxel"),
                              path.join(root, "build/issue"), String(seconds)], { stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  p.stdout.on("data", (d) => { out += d; });
  p.on("exit", () => resolve(Number(out.trim())));
});

const siteBytes = fs.readdirSync(site).reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
const turnMs = median(turns), nativeMs = nativeFrames * FRAME_MS;
console.log(`opening the page to the cover: ${median(toCover).toFixed(0)} ms (median of ${ROUNDS}; ` +
            `${Math.min(...toCover).toFixed(0)} .. ${Math.max(...toCover).toFixed(0)}); ` +
            `the screen opens at ${median(toScreen).toFixed(0)} ms, the rest is the program's own start and fade-in`);
console.log(`page turn, key to its last frame: ${turnMs.toFixed(1)} ms (median of ${turns.length}); ` +
            `native ${nativeFrames} frames = ${nativeMs.toFixed(1)} ms; ` +
            `difference ${((turnMs - nativeMs) / FRAME_MS).toFixed(2)} frames`);
console.log(`total transfer of the page: ${(median(transfers) / 1e6).toFixed(2)} MB gzip ` +
            `(${(siteBytes / 1e6).toFixed(2)} MB of files)`);
console.log(`CPU in the contents, silence, ${seconds} s (median of 3): renderer ${median(rendererCpu).toFixed(2)} %, ` +
            `all of Chromium ${median(chromiumCpu).toFixed(2)} %; native reader ${native.toFixed(2)} %; ` +
            `a page that only wakes 60 times a second: renderer ${median(floorCpu).toFixed(2)} %`);
