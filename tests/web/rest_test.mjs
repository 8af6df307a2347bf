// The page at rest, in Debian's Chromium, headless: a key ends the program's long idle wait
// at once, and a hidden tab draws nothing, then shows the reader's screen again at once.
//
//   MOXEL_SITE=build-web/site MOXEL_FRAMES=DIR node --test tests/web/rest_test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";
import { expectFrame, pageTests, peek, settle, sleep, until } from "./browser.mjs";

const suite = pageTests();
const { frames, open } = suite;

test("a key in the middle of the idle wait reaches the reader at once", async () => {
  const { page, problems } = await open("?keys=5");
  await until(page, () => moxelPage.reading().kind === "contents", "the contents");
  for (let i = 0; i < 3; ++i) {
    // Still for over a second: the program has been waiting for input for a while, and
    // would go on up to a second.
    await settle(page, 1200);
    await page.evaluate(() => {
      const frames = moxelPage.frames;
      window.keyToFrame = new Promise((resolve) => {
        let down = 0;
        window.addEventListener("keydown", () => { down = performance.now(); }, { capture: true, once: true });
        const look = () => {
          if (down && moxelPage.frames !== frames) resolve(performance.now() - down);
          else setTimeout(look, 1);
        };
        look();
      });
    });
    await page.keyboard.press("ArrowDown", { delay: 40 });
    const ms = await page.evaluate(() => window.keyToFrame);
    // The row moves a few frames after the key, as it does while the reader is busy: a wait
    // kept to its end would take up to a second more.
    assert.ok(ms < 200, `Down shown ${Math.round(ms)} ms after the key`);
  }
  assert.equal(await page.evaluate(() => moxelPage.reading().row), 2, "the third row chosen");
  assert.deepEqual(problems, []);
  await page.close();
});

test("a hidden tab draws nothing; shown again, it shows the reader's screen at once", async () => {
  const { page, problems } = await open("?keys=5");
  // Hidden as soon as the screen opens, while the cover fades in.
  await until(page, () => !document.getElementById("screen").hidden, "the screen to open");
  const other = await suite.browser.newPage();
  assert.equal(await peek(page, "document.hidden"), true);
  const drawn = await page.evaluate(() => moxelPage.frames);
  await sleep(2500);  // the fade ends meanwhile, and the reader rests in the contents
  assert.equal(await page.evaluate(() => moxelPage.reading().kind), "contents");
  assert.equal(await page.evaluate(() => moxelPage.frames), drawn, "frames drawn in a hidden tab");
  await page.bringToFront();
  await other.close();
  // One frame, the one the fade ended in, with the pointer resting on the status bar.
  await until(page, (n) => moxelPage.frames === n + 1, "the screen drawn when shown", 5000, drawn);
  await expectFrame(page, frames, "cover-rest", { shot: "shown-again" });
  assert.equal(await page.evaluate(() => moxelPage.frames), drawn + 1, "frames drawn at rest");
  assert.deepEqual(problems, []);
  await page.close();
});
