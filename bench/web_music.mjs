// The web page playing music, held open for bench/measure_process.py to measure: headless
// Chromium opens the page with `keys` ahead (2912: card 2 at 44 KHz), a key starts the
// sound, and once the page is audibly playing this prints "ready PID" (the browser's
// process, the root of all of Chromium's) and waits for a line on standard input before it
// closes the browser. Then it says how many render quanta found the output dry meanwhile.
//
// With --tone instead of a site, the page is one that only plays a tone through an
// AudioWorklet at the same rate and latency as the reader's page: what the browser's sound
// costs by itself.
//
//   node bench/web_music.mjs build-web/site [keys]
//   node bench/web_music.mjs --tone
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { launch, settle, sleep, startServer, tap, until } from "../tests/web/browser.mjs";

const tone = process.argv[2] === "--tone";
const keys = process.argv[3] || "2912";

// A page with a tone, made in a fresh folder; the same rate and latency hint as page.js.
function toneSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "moxel-tone-"));
  fs.writeFileSync(path.join(dir, "tone.js"), `
    class Tone extends AudioWorkletProcessor {
      constructor() { super(); this.t = 0; }
      process(inputs, outputs) {
        for (const out of outputs[0]) for (let i = 0; i < out.length; ++i) out[i] = 0.1 * Math.sin((this.t + i) * 0.05);
        this.t += outputs[0][0].length;
        return true;
      }
    }
    registerProcessor("tone", Tone);`);
  fs.writeFileSync(path.join(dir, "index.html"), `<!doctype html><title>tone</title><script>
    window.moxelPage = { level: 0, audioLevel() { return this.level; }, audioUnderruns() { return 0; } };
    addEventListener("keydown", async () => {
      const context = new AudioContext({ sampleRate: 44100, latencyHint: 0.2 });
      await context.audioWorklet.addModule("tone.js");
      new AudioWorkletNode(context, "tone", { numberOfInputs: 0, outputChannelCount: [1] }).connect(context.destination);
      await context.resume();
      moxelPage.level = 1;
    }, { once: true });
  </script>`);
  return dir;
}

const site = tone ? toneSite() : process.argv[2] || "build-web/site";
const server = await startServer(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  if (tone) {
    await page.goto(server.address);
    await tap(page, "a");
  } else {
    await page.goto(`${server.address}?keys=${keys}`);
    await settle(page, 700, 30000);
    await tap(page, "a");  // browsers let a page sound only after a key; the reader ignores this one
    await until(page, () => moxelPage.audioState() === "running", "the audio output running", 30000);
  }
  await until(page, () => moxelPage.audioLevel() >= 0.01, "music", 30000);
  await sleep(2000);
  const before = await page.evaluate(() => moxelPage.audioUnderruns?.() ?? null);
  console.log(`ready ${browser.process().pid}`);
  const lines = readline.createInterface({ input: process.stdin });
  await new Promise((resolve) => lines.once("line", resolve));
  lines.close();
  const after = await page.evaluate(() => moxelPage.audioUnderruns?.() ?? null);
  console.log(`underruns ${before === null ? "unknown" : after - before}`);
  await page.close();
} finally {
  await browser.close();
  server.stop();
  if (tone) fs.rmSync(site, { recursive: true, force: true });
}
