// The web page's figures: time from opening the page to the cover, a page turn against the
// native reader's, the page's total transfer, and what the page costs at rest in the
// contents against a page with a 16 ms timer and an empty page, beside the native reader.
//
//   node bench/web.mjs build-web/site [seconds] [other-site]      (make bench-web)
// With another build's site, its page at rest is measured beside, in the same rounds.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launch, root, settle, sleep, startServer, until } from "../tests/web/browser.mjs";

const site = process.argv[2] || "build-web/site";
const seconds = Number(process.argv[3] || 20);
const baselineSite = process.argv[4];
const ROUNDS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const FRAME_MS = 1000 / 60;

const server = await startServer(site);
const browser = await launch();

// A first visit: nothing from the browser's cache or the files the service worker keeps
// (passed by). With `kept`, a later visit: the service worker's files.
async function freshPage(query, { kept = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setBypassServiceWorker", { bypass: !kept });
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

// The same from the files the service worker kept at the visits above.
const toCoverKept = [];
for (let i = 0; i < ROUNDS; ++i) {
  const { page } = await freshPage("?keys=5", { kept: true });
  if (i === 0 && !(await page.evaluate(() => navigator.serviceWorker.controller !== null))) {
    throw new Error("the page is not kept: no service worker answers it");
  }
  await settle(page, 700);
  toCoverKept.push(await page.evaluate(() => moxelPage.lastFrameAt));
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

await browser.close();

// The page at rest in the contents, in silence, against two pages that do nothing: one that
// wakes every 16 ms, as a page drawing every frame would, and one with no timer at all. Each
// is measured alone, in a browser started for it that shows nothing else (and keeps no spare
// renderer), so that no process another page left is counted; one of each a round, three
// rounds. CPU: the renderer; the page's processes (the renderer, the GPU process and the
// audio service); all of Chromium. Wake-ups: the renderer's main thread's context switches,
// and for the reader how often the program came back from a wait (moxelPage.waitsEnded).
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(")").pop().trim().split(/\s+/);
  return (Number(fields[11]) + Number(fields[12])) / 100;
}
function switches(pid) {
  const status = fs.readFileSync(`/proc/${pid}/task/${pid}/status`, "utf8");
  return ["voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"]
    .reduce((n, key) => n + Number(new RegExp(`^${key}:\\s*(\\d+)`, "m").exec(status)[1]), 0);
}
function chromiumProcesses(alone) {
  const all = [alone.process().pid];
  for (let i = 0; i < all.length; ++i) {
    const children = `/proc/${all[i]}/task/${all[i]}/children`;
    if (fs.existsSync(children)) all.push(...fs.readFileSync(children, "utf8").trim().split(/\s+/).filter(Boolean).map(Number));
  }
  return all.map((pid) => {
    let cmd = "";
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { /* gone */ }
    const renderer = cmd.includes("--type=renderer");
    return { pid, renderer, page: renderer || cmd.includes("--type=gpu-process") || cmd.includes("audio.mojom.AudioService") };
  });
}
const tryOr = (f, fallback) => { try { return f(); } catch { return fallback; } };
async function restingCost(url, ready) {
  const alone = await launch(["--disable-features=SpareRendererForSitePerProcess"]);
  try {
    const [page] = await alone.pages();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(url);
    await ready(page);
    await sleep(3000);
    const procs = chromiumProcesses(alone);
    const cpu0 = procs.map((p) => tryOr(() => cpuSeconds(p.pid), 0));
    const wake0 = procs.map((p) => (p.renderer ? tryOr(() => switches(p.pid), 0) : 0));
    const waits0 = await page.evaluate(() => window.moxelPage?.waitsEnded?.() ?? 0);
    await sleep(seconds * 1000);
    const waits1 = await page.evaluate(() => window.moxelPage?.waitsEnded?.() ?? 0);
    const cpu = procs.map((p, k) => tryOr(() => cpuSeconds(p.pid), cpu0[k]) - cpu0[k]);
    const wakes = procs.map((p, k) => (p.renderer ? tryOr(() => switches(p.pid), wake0[k]) - wake0[k] : 0));
    const percent = (which) => 100 * cpu.filter((_, k) => which(procs[k])).reduce((a, b) => a + b, 0) / seconds;
    return {
      renderer: percent((p) => p.renderer),
      page: percent((p) => p.page),
      all: percent(() => true),
      wakeups: wakes.reduce((a, b) => a + b, 0) / seconds,
      programWakeups: (waits1 - waits0) / seconds,
    };
  } finally {
    await alone.close();
  }
}
const resting = { reader: [], timer: [], empty: [], baseline: [] };
const baselineServer = baselineSite ? await startServer(baselineSite) : null;
const atRest = async (page) => {
  await until(page, () => moxelPage.reading().kind === "contents", "the contents");
  await settle(page, 700);
};
const nothing = async () => {};
for (let i = 0; i < 3; ++i) {
  resting.timer.push(await restingCost(
    "data:text/html,<title>timer</title><script>(function tick() { setTimeout(tick, 16); })()</script>", nothing));
  resting.empty.push(await restingCost("data:text/html,<title>empty</title>", nothing));
  resting.reader.push(await restingCost(server.address + "?keys=5", atRest));
  if (baselineServer) resting.baseline.push(await restingCost(baselineServer.address + "?keys=5", atRest));
}
server.stop();
baselineServer?.stop();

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
console.log(`opening the page from the files the service worker kept, to the cover: ${median(toCoverKept).toFixed(0)} ms ` +
            `(median of ${ROUNDS})`);
console.log(`page turn, key to its last frame: ${turnMs.toFixed(1)} ms (median of ${turns.length}); ` +
            `native ${nativeFrames} frames = ${nativeMs.toFixed(1)} ms; ` +
            `difference ${((turnMs - nativeMs) / FRAME_MS).toFixed(2)} frames`);
console.log(`total transfer of the page: ${(median(transfers) / 1e6).toFixed(2)} MB gzip ` +
            `(${(siteBytes / 1e6).toFixed(2)} MB of files)`);
const med = (name, key) => median(resting[name].map((c) => c[key]));
const range = (name, key) => resting[name].map((c) => c[key].toFixed(2)).join(", ");
const cpuLine = (key) => `${med("reader", key).toFixed(2)} % of a core (${range("reader", key)}); ` +
  `the 16 ms timer page ${med("timer", key).toFixed(2)} % (${range("timer", key)}), the reader ` +
  `${(med("reader", key) / med("timer", key)).toFixed(2)} of it; the empty page ${med("empty", key).toFixed(2)} % (${range("empty", key)})`;
console.log(`at rest in the contents, silence, ${seconds} s (medians of 3, the rounds in brackets), each page alone in its browser:`);
console.log(`  renderer: ${cpuLine("renderer")}`);
console.log(`  the page's processes (renderer, GPU, audio): ${cpuLine("page")}`);
console.log(`  all of Chromium: ${cpuLine("all")}`);
if (baselineSite) {
  console.log(`  ${baselineSite}'s page: renderer ${med("baseline", "renderer").toFixed(2)} % (${range("baseline", "renderer")}), ` +
              `${(med("baseline", "renderer") / med("timer", "renderer")).toFixed(2)} of the timer page; all of Chromium ` +
              `${med("baseline", "all").toFixed(2)} %; wake-ups a second ${med("baseline", "wakeups").toFixed(1)}`);
}
console.log(`  the native reader in the same run: ${native.toFixed(2)} %`);
console.log(`  wake-ups a second, the renderer's main thread: reader ${med("reader", "wakeups").toFixed(1)} ` +
            `(the program came back from a wait ${med("reader", "programWakeups").toFixed(1)} times a second), ` +
            `timer page ${med("timer", "wakeups").toFixed(1)}, empty page ${med("empty", "wakeups").toFixed(1)}`);
