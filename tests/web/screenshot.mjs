// The README's picture of the page: the contents in a browser window, the sound waiting for
// the first key.   node tests/web/screenshot.mjs build-web/site docs/web-page.png
import { launch, peek, sleep, startServer } from "./browser.mjs";

const [site = "build-web/site", out = "docs/web-page.png"] = process.argv.slice(2);
const server = await startServer(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 756 });
  await page.goto(server.address + "?keys=2912");
  // Looked at without user gestures, so the page still waits for a key to sound.
  while (await peek(page, "document.getElementById('screen').hidden")) await sleep(50);
  const p = await peek(page, `(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.left + 330.5 * r.width / 640, y: r.top + 120.5 * r.height / 480 };
  })()`);
  await page.mouse.move(p.x, p.y);
  await sleep(1500);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.stop();
}
