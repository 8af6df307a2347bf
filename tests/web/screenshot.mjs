// The README's picture of the page: the party report's page 5 opened from its address, a
// search of the issue, and a line of the page selected in the text over the canvas.
//   node tests/web/screenshot.mjs build-web/site docs/web-page.png
import { launch, peek, sleep, startServer } from "./browser.mjs";

const [site = "build-web/site", out = "docs/web-page.png"] = process.argv.slice(2);
const server = await startServer(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 756 });
  await page.goto(server.address + "?keys=2912#article-19-page-5");
  // Looked at without user gestures until the page is there.
  while (!(await peek(page, "moxelPage.readingTimes().arrivedAt"))) await sleep(50);
  const at = (x, y) => peek(page, `(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.left + ${x} * r.width / 640, y: r.top + ${y} * r.height / 480 };
  })()`);
  await page.type("#search", "pickle jar");
  // Row 7 from column 1 to the end of its words, selected with the mouse.
  let p = await at(8 * 1 + 1, 16 * 7 + 8);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  p = await at(8 * 37 + 1, 16 * 7 + 8);
  await page.mouse.move(p.x, p.y, { steps: 10 });
  await page.mouse.up();
  p = await at(250, 440);
  await page.mouse.move(p.x, p.y);
  await sleep(1500);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.stop();
}
