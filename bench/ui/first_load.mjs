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
const { pageFiles } = await import(
  path.join(root, "tests/e2e/support/pageFiles.mjs")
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

// The bytes on the wire: the UI's own files (page, scripts, styles, icons)
// as Chromium's resource timing counts them, on a first visit and on a
// reload. BENCH_BEFORE_DIST (and BENCH_BEFORE_BIN, the folder of an older
// glimmet-server) measure an older build the same way, in the same run.
async function wireBytes(browser, { staticDir, binDir }) {
  // The program is looked up as the server starts, before its first wait.
  const previous = process.env.GLIMMET_BIN_DIR;
  if (binDir) process.env.GLIMMET_BIN_DIR = binDir;
  const starting = startServer({ STATIC_DIR: staticDir });
  if (previous === undefined) delete process.env.GLIMMET_BIN_DIR;
  else process.env.GLIMMET_BIN_DIR = previous;
  const site = await starting;
  const context = await browser.newContext();
  if (process.env.BENCH_BLOCK_GSI)
    await context.route(/accounts\.google\.com/, (route) => route.abort());
  try {
    const page = await context.newPage();
    const visit = async (go) => {
      await go();
      await page.waitForSelector("#sign-in-title");
      await page.waitForLoadState("networkidle");
      const files = await pageFiles(page);
      const sum = (key) => files.reduce((n, f) => n + f[key], 0);
      return {
        files,
        transfer: sum("transfer"),
        encoded: sum("encoded"),
        decoded: sum("decoded"),
        sent: files.filter((f) => f.transfer > 0).map((f) => f.path),
      };
    };
    const first = await visit(() => page.goto(`${site.url}/app.html`));
    const reload = await visit(() => page.reload());
    return { first, reload };
  } finally {
    await context.close();
    await site.stop();
  }
}

const server = await startServer();
const browser = await launchBrowser();
const paints = [];
const ready = [];
const wire = [];
try {
  if (process.env.BENCH_BEFORE_DIST)
    wire.push([
      "before",
      await wireBytes(browser, {
        staticDir: path.resolve(process.env.BENCH_BEFORE_DIST),
        binDir: process.env.BENCH_BEFORE_BIN,
      }),
    ]);
  wire.push([
    process.env.BENCH_BEFORE_DIST ? "after" : "this build",
    await wireBytes(browser, { staticDir: dist }),
  ]);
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

console.log(
  "\nOn the wire (Chromium resource timing, the UI's own files of the sign-in screen; transfer counts headers too):\n",
);
console.log(
  "| Build | first visit: transferred KB | compressed bodies KB | uncompressed KB | files | reload: transferred KB | reload: files sent |\n| --- | --- | --- | --- | --- | --- | --- |",
);
for (const [label, { first, reload }] of wire)
  console.log(
    `| ${label} | ${kb(first.transfer)} | ${kb(first.encoded)} | ${kb(first.decoded)} | ${first.files.length} | ${kb(reload.transfer)} | ${reload.sent.join(", ") || "none"} |`,
  );
