// The daily page in headless Chromium against the real service: the time
// from a press on "Daily" to the page on screen (its lazy chunk fetched and
// rendered the first time in a fresh page, rendered alone afterwards),
// beside the same press on "Chaos Mode" opening the companions' page.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const support = await import(path.join(root, "tests/e2e/support/index.mjs"));
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 10);
const FRESH = Number(process.env.BENCH_FRESH ?? 4);

const site = await support.startSite();
const browser = await support.launchBrowser();

/** ms from the press on `button` to a frame showing `heading`. */
function open(page, button, heading) {
  return page.evaluate(
    ([name, title]) =>
      new Promise((resolve) => {
        const shown = () =>
          [...document.querySelectorAll("h1, h2, h3")].some(
            (h) => h.textContent?.trim() === title,
          );
        const start = performance.now();
        setTimeout(() => resolve(Number.NaN), 15_000);
        const done = () =>
          requestAnimationFrame(() => resolve(performance.now() - start));
        const watch = new MutationObserver(() => {
          if (!shown()) return;
          watch.disconnect();
          done();
        });
        watch.observe(document.body, { childList: true, subtree: true });
        [...document.querySelectorAll("button")]
          .find((b) => b.textContent?.trim() === name)
          .click();
      }),
    [button, heading],
  );
}

const DAILY = ["Daily", "About the Day"];
const CHAOS = ["Chaos Mode", "Glimmet Sanctuary"];
const home = (page) => page.getByRole("button", { name: "Home" }).click();
const closeDaily = (page) =>
  page.getByRole("button", { name: "Return to Matrix" }).click();

const median = (xs) => {
  if (xs.some(Number.isNaN)) throw new Error("a page did not open in 15 s");
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

const cold = { daily: [], chaos: [] };
const warm = { daily: [], chaos: [] };
try {
  for (let i = 0; i < FRESH; i++) {
    const { page, close } = await support.sitePage(browser, site, {
      viewport: { width: 1280, height: 900 },
    });
    await page.route(
      (url) => !url.href.startsWith(site.url),
      (route) => route.abort(),
    );
    await support.signUpThroughForm(page, site.url, {
      name: "Bench",
      email: `bench-${i}-${Date.now()}@example.test`,
      password: "secret-pass-1",
    });
    // Alternate which page opens first, so neither gains from the other.
    if (i % 2 === 0) {
      cold.daily.push(await open(page, ...DAILY));
      await closeDaily(page);
      cold.chaos.push(await open(page, ...CHAOS));
      await home(page);
    } else {
      cold.chaos.push(await open(page, ...CHAOS));
      await home(page);
      cold.daily.push(await open(page, ...DAILY));
      await closeDaily(page);
    }
    if (i === 0) {
      for (let r = 0; r < ROUNDS; r++) {
        warm.daily.push(await open(page, ...DAILY));
        await closeDaily(page);
        warm.chaos.push(await open(page, ...CHAOS));
        await home(page);
      }
    }
    await close();
  }
} finally {
  await browser.close();
  await site.stop();
}

const row = (label, d, c) =>
  `| ${label} | ${median(d).toFixed(1)} | ${median(c).toFixed(1)} | ${(median(d) / median(c)).toFixed(2)} |`;
console.log("## Opening the daily page beside the Chaos Mode (companion) page");
console.log();
console.log(
  "| Press → page on screen, median ms | Daily | Chaos Mode | Daily / Chaos |",
);
console.log("| --- | --- | --- | --- |");
console.log(
  row(
    `first open in a fresh page (chunk load + render), ${FRESH} pages`,
    cold.daily,
    cold.chaos,
  ),
);
console.log(
  row(`later opens (render only), ${ROUNDS} rounds`, warm.daily, warm.chaos),
);
