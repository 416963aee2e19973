// The first contentful paint of the UI page a running Chromium shows, as
// Unix time in milliseconds (-1 when it has not painted): read from the
// page's own Paint Timing entry through the DevTools port Chromium wrote into
// its profile folder. Read after the fact, so nothing is attached while the
// program starts.
//   node bench/desktop/chromium_paint.mjs <chromium profile folder>
import { readFile } from "node:fs/promises";
import path from "node:path";

import { repoRoot } from "../../ui/foundation/testing/program.mjs";

const profile = process.argv[2];
const { chromium } = await import(
  path.join(repoRoot, "ui/node_modules/playwright-core/index.mjs")
);
const [port] = (
  await readFile(path.join(profile, "DevToolsActivePort"), "utf8")
).split("\n");
const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
try {
  const page = browser
    .contexts()
    .flatMap((context) => context.pages())
    .find((each) => each.url().includes("/app.html"));
  const at = page
    ? await page.evaluate(() => {
        const entry = performance.getEntriesByName("first-contentful-paint")[0];
        return entry ? Math.round(performance.timeOrigin + entry.startTime) : -1;
      })
    : -1;
  console.log(at);
} finally {
  await browser.close().catch(() => {});
}
