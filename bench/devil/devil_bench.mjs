// Devil mode's boss click in headless Chromium: how long a click on the boss
// takes from the first listener to the end of its redraw (the store change
// and the layer's render and commit), and whether the very next frame
// showed the lowered health — beside the same click on a bare button that
// writes its count into the page (the browser's floor). Every figure is set
// against one 16.7 ms frame.
import { readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const { launchBrowser } = await import(
  path.join(root, "tests/e2e/support/browser.mjs")
);
const esbuild = await import(
  path.join(root, "ui/node_modules/esbuild/lib/main.js")
);
const CLICKS = Number(process.env.BENCH_CLICKS ?? 150);
const FRAME_MS = 1000 / 60;

const built = await esbuild.build({
  entryPoints: [path.join(here, "harness.tsx")],
  bundle: true,
  format: "esm",
  target: "es2022",
  jsx: "automatic",
  minify: true,
  define: { "process.env.NODE_ENV": '"production"', "import.meta.env": "{}" },
  outdir: "out",
  write: false,
  nodePaths: [path.join(root, "ui/node_modules")],
  // The built UI's stylesheets stand in for the layer's own.
  loader: { ".css": "empty" },
});
const js = built.outputFiles.find((f) => f.path.endsWith(".js")).text;
const assets = path.join(root, "dist/assets");
const css = readdirSync(assets)
  .filter((f) => /^(main|DevilLayer)-.*\.css$/.test(f))
  .map((f) => readFileSync(path.join(assets, f), "utf8"))
  .join("\n");
const html = `<!doctype html><html><head><style>${css}</style></head>
<body><div id="root"></div><script type="module" src="/harness.js"></script></body></html>`;
const server = createServer((req, res) => {
  const script = req.url.startsWith("/harness.js");
  res.writeHead(200, {
    "content-type": script ? "text/javascript" : "text/html",
  });
  res.end(script ? js : html);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launchBrowser();

async function clickRun(query, selector) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
  });
  try {
    const page = await context.newPage();
    await page.goto(`${origin}/?${query}`);
    await page.waitForSelector(selector);
    const box = await page.locator(selector).boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    // Warm up, then a fresh fight (the drains keep running through it).
    for (let i = 0; i < 20; i++) await page.mouse.click(x, y);
    await page.waitForTimeout(FRAME_MS * 3);
    await page.evaluate(() => {
      window.fight?.();
      window.bench.clicks();
    });
    const clicks = [];
    for (let i = 0; i < CLICKS; i++) {
      // A fight lasts 200 clicks without the blade; start a new one in time.
      if (i > 0 && i % 100 === 0) await page.evaluate(() => window.fight?.());
      await page.mouse.click(x, y);
      await page.waitForTimeout(FRAME_MS * 2);
      clicks.push(...(await page.evaluate(() => window.bench.clicks())));
    }
    return clicks;
  } finally {
    await context.close();
  }
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const fmt = (n, d = 3) => n.toFixed(d);

try {
  const boss = await clickRun("", "[data-boss]");
  const peer = await clickRun("peer=1", "[data-peer]");
  const handling = (c) => c.map((x) => x.handling);
  console.log(
    `# Devil mode: a boss click in headless Chromium (${CLICKS} clicks each)\n`,
  );
  console.log(
    "| Measure | boss click | bare button (peer) | boss / peer | boss / one frame |",
  );
  console.log("| --- | --- | --- | --- | --- |");
  for (const [label, q] of [
    ["handling + redraw, p50", 0.5],
    ["handling + redraw, p95", 0.95],
    ["handling + redraw, max", 1],
  ]) {
    const b = quantile(handling(boss), q);
    const p = quantile(handling(peer), q);
    console.log(
      `| ${label} | ${fmt(b)} ms | ${fmt(p)} ms | ${fmt(b / p, 1)} | ${fmt(b / FRAME_MS, 3)} |`,
    );
  }
  const drawn = (c) => c.filter((x) => x.drawn).length;
  console.log(
    `| shown in the next frame | ${drawn(boss)} / ${boss.length} | ${drawn(peer)} / ${peer.length} | | |`,
  );
  console.log(
    `| click → next frame, p50 | ${fmt(
      quantile(
        boss.map((c) => c.toFrame),
        0.5,
      ),
    )} ms | ${fmt(
      quantile(
        peer.map((c) => c.toFrame),
        0.5,
      ),
    )} ms | | |`,
  );
} finally {
  await browser.close();
  server.close();
}
