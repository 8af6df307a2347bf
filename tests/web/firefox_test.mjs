// The page's browsing in a second engine: Debian's Firefox ESR, headless, through WebDriver
// BiDi. The quicksetup typed on the console, the contents, the help's first page and its page
// turns by key and by the panel, back and the end, each screen against the rig's frames pixel
// for pixel.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/firefox_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";
import { expectFrame, launchFirefox, pageTests, screenPoint, tap, until } from "./browser.mjs";

const suite = pageTests(launchFirefox);
const { frames } = suite;

test("Firefox: the quicksetup, the contents, an article page and its turn equal the rig's frames; the end", async () => {
  const page = await suite.browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(suite.server.address);

  await until(page, () => document.getElementById("console").textContent.includes("5  No sound - no quality"),
              "the first question");
  const labels = await page.$$eval("#answers button", (list) => list.map((b) => b.textContent));
  assert.equal(labels.length, 5, `the answers: ${labels}`);
  await tap(page, "5");
  await until(page, () => !document.getElementById("screen").hidden, "the screen");
  const box = await page.$eval("#screen", (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
  assert.ok(box[0] * 3 === box[1] * 4, `exactly 4:3: ${box}`);

  const p = await screenPoint(page, 300, 420);
  await page.mouse.move(p.x, p.y);
  await expectFrame(page, frames, "cover", { shot: "firefox-cover" });
  await tap(page, "ArrowUp");
  await tap(page, "Enter");
  await expectFrame(page, frames, "help1", { shot: "firefox-help1" });
  await tap(page, "ArrowRight");
  await expectFrame(page, frames, "help2", { shot: "firefox-help2" });
  // The panel's arrows clicked: back a page, on again.
  for (const [x, name] of [[495, "help1-tapped"], [573, "help2-clicked"]]) {
    const q = await screenPoint(page, x, 403);
    await page.mouse.click(q.x, q.y, { delay: 60 });
    await expectFrame(page, frames, name, { shot: `firefox-${name}` });
  }
  await tap(page, "Escape");
  await expectFrame(page, frames, "back", { shot: "firefox-back" });
  await tap(page, "Escape");
  await until(page, () => moxelPage.exitCode !== null, "the end");
  assert.equal(await page.evaluate(() => moxelPage.exitCode), 0);
  assert.ok((await page.$eval("#console", (e) => e.textContent)).trimEnd().endsWith("The reader has ended (exit code 0)."));
  assert.deepEqual(problems, []);
  await page.close();
});
