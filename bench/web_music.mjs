// The web page playing music, held open for bench/measure_process.py to measure: headless
// Chromium opens the page with `keys` ahead (2912: card 2 at 44 KHz), a key starts the
// sound, and once the page is audibly playing this prints "ready PID" (the browser's
// process, the root of all of Chromium's) and waits for a line on standard input before it
// closes the browser. It also says how many times the output ran dry meanwhile.
//
//   node bench/web_music.mjs build-web/site [keys]
import readline from "node:readline";
import { launch, settle, sleep, startServer, tap, until } from "../tests/web/browser.mjs";

const site = process.argv[2] || "build-web/site";
const keys = process.argv[3] || "2912";

const server = await startServer(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(`${server.address}?keys=${keys}`);
  await settle(page, 700, 30000);
  await tap(page, "a");  // browsers let a page sound only after a key; the reader ignores this one
  await until(page, () => moxelPage.audioState() === "running", "the audio output running", 30000);
  await until(page, () => moxelPage.audioLevel() >= 0.01, "music", 30000);
  await sleep(2000);
  const before = await page.evaluate(() => moxelPage.audioUnderruns?.() ?? null);
  console.log(`ready ${browser.process().pid}`);
  await new Promise((resolve) => readline.createInterface({ input: process.stdin }).once("line", resolve));
  const after = await page.evaluate(() => moxelPage.audioUnderruns?.() ?? null);
  console.log(`underruns ${before === null ? "unknown" : after - before}`);
  await page.close();
} finally {
  await browser.close();
  server.stop();
}
