// The page kept for use offline, in Debian's Chromium, headless: the web app manifest as the
// browser reads it, and after one visit the page opened again with its server gone.
//
//   MOXEL_SITE=build-web/site node --test tests/web/offline_test.mjs
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, startServer, until } from "./browser.mjs";

const site = process.env.MOXEL_SITE;
assert.ok(site, "MOXEL_SITE names the page");

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const arrived = (page, want, what) => until(page, (w) => {
  const r = moxelPage.reading();
  return !r.busy && Object.entries(w).every(([k, v]) => r[k] === v);
}, what, 15000, want);

test("after one visit the page opens with the server gone and reaches an article's page; its manifest and icons", async () => {
  const server = await startServer(site);
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1000, height: 800 });
    const problems = [];
    page.on("pageerror", (e) => problems.push(String(e)));
    page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
    await page.goto(server.address + "?keys=5");

    // The manifest as the browser reads it, each icon the size it says.
    const cdp = await page.createCDPSession();
    const { data, errors } = await cdp.send("Page.getAppManifest");
    await cdp.detach();
    assert.deepEqual(errors, [], "the manifest's errors");
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "Moxel #04");
    assert.equal(manifest.display, "standalone");
    assert.ok(manifest.icons.some((i) => i.sizes === "256x256"), "an icon big enough to install");
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const picture = await createImageBitmap(await (await fetch(src)).blob());
        return `${picture.width}x${picture.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }

    await arrived(page, { kind: "contents", page: 1 }, "the contents");
    await until(page, () => navigator.serviceWorker.controller !== null, "the service worker in control", 30000);

    // The network gone: the server stopped, and the browser told it is offline. Opened
    // afresh at an article's address, the page reads the archive it kept.
    await server.stop();
    await page.setOfflineMode(true);
    await page.goto("about:blank");
    await page.goto(server.address + "?keys=5#article-19-page-5");
    assert.equal(await page.evaluate(() => performance.getEntriesByType("navigation")[0].type), "navigate");
    await arrived(page, { kind: "article", article: 19, page: 5 }, "the party report's page 5, offline");
    assert.match(await page.$eval("#text-layer", (e) => e.textContent), /cucumber/);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
    await server.stop();
  }
});
