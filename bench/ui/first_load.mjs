// First-load cost of the UI: compressed bytes of what the sign-in screen needs,
// and navigation → first paint / sign-in screen in headless Chromium (median of N).
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { brotliCompressSync, gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const { startServer } = await import(
  path.join(root, "tests/e2e/support/services.mjs")
);
const { launchBrowser } = await import(
  path.join(root, "tests/e2e/support/browser.mjs")
);
const runs = Number(process.env.BENCH_RUNS ?? 10);

// What the entry page loads up front: its module script, its preloads and its stylesheet.
const dist = path.join(root, "dist");
const html = readFileSync(path.join(dist, "app.html"), "utf8");
const initial = [
  ...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g),
].map((m) => m[1]);
const allAssets = readdirSync(path.join(dist, "assets")).filter((f) =>
  /\.(js|css)$/.test(f),
);
const sizeOf = (file) => {
  const bytes = readFileSync(path.join(dist, file));
  return {
    raw: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes).length,
  };
};
const kb = (n) => (n / 1024).toFixed(1);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2
    ? s[(s.length - 1) / 2]
    : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const server = await startServer();
const browser = await launchBrowser();
const paints = [];
const ready = [];
try {
  for (let i = 0; i < runs + 1; i++) {
    const context = await browser.newContext();
    await context.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (document.getElementById("sign-in-title")) {
          window.__signInAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    if (process.env.BENCH_BLOCK_GSI)
      await context.route(/accounts\.google\.com/, (route) => route.abort());
    const page = await context.newPage();
    await page.goto(`${server.url}/app.html`);
    await page.waitForSelector("#sign-in-title");
    await page.waitForFunction(
      () => performance.getEntriesByName("first-contentful-paint").length > 0,
    );
    const [fcp, signIn] = await page.evaluate(() => [
      performance.getEntriesByName("first-contentful-paint")[0].startTime,
      window.__signInAt,
    ]);
    if (i > 0) {
      // the first run warms the server's caches and the browser process
      paints.push(fcp);
      ready.push(signIn);
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.stop();
}

const rows = initial.map((file) => ({ file, ...sizeOf(file.slice(1)) }));
const total = rows.reduce(
  (t, r) => ({
    raw: t.raw + r.raw,
    gzip: t.gzip + r.gzip,
    brotli: t.brotli + r.brotli,
  }),
  { raw: 0, gzip: 0, brotli: 0 },
);
const lazy = allAssets.filter((f) => !initial.includes(`/assets/${f}`));

console.log("## ui — first load of the sign-in screen\n");
console.log(
  "| Asset | raw KB | gzip KB | brotli KB |\n| --- | --- | --- | --- |",
);
for (const r of rows)
  console.log(`| ${r.file} | ${kb(r.raw)} | ${kb(r.gzip)} | ${kb(r.brotli)} |`);
console.log(
  `| **needed for sign-in** | ${kb(total.raw)} | ${kb(total.gzip)} | ${kb(total.brotli)} |`,
);
console.log(
  `\nLazy chunks (not loaded for sign-in): ${lazy.map((f) => `${f} (${kb(sizeOf(`assets/${f}`).gzip)} KB gzip)`).join(", ") || "none"}\n`,
);
console.log(
  `Headless Chromium, ${runs} runs after one warm-up, median: first contentful paint ${median(paints).toFixed(0)} ms, sign-in screen in the DOM ${median(ready).toFixed(0)} ms after navigation start (min ${Math.min(...ready).toFixed(0)}, max ${Math.max(...ready).toFixed(0)}).`,
);
console.log(`Targets: under 150 KB compressed (gzip) and under 400 ms.`);
