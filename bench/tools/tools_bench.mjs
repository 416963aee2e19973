// Bundles page.tsx (the real conversation view, tool-card seam and world
// clocks, React in its production build) and drives it in headless Chromium.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const modules = path.join(root, "ui/node_modules");
const { launchBrowser } = await import(
  path.join(root, "tests/e2e/support/browser.mjs")
);
const esbuild = await import(path.join(modules, "esbuild/lib/main.js"));

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 60);
const FRAME_MS = 1000 / 60;

const bundle = await esbuild.build({
  entryPoints: [path.join(here, "page.tsx")],
  bundle: true,
  format: "iife",
  target: "es2022",
  jsx: "automatic",
  minify: true,
  write: false,
  nodePaths: [modules],
  loader: { ".css": "empty" },
  define: { "process.env.NODE_ENV": '"production"', "import.meta.env": "{}" },
  logLevel: "error",
});

const browser = await launchBrowser();
const rows = [];
try {
  const page = await browser.newPage({
    viewport: { width: 1440, height: 1000 },
  });
  page.on("pageerror", (error) => console.error("page error:", error));
  await page.setContent(
    '<!doctype html><html><body><div id="root"></div></body></html>',
  );
  await page.evaluate(bundle.outputFiles[0].text);
  const run = (name, ...args) =>
    page.evaluate(
      ([name, args]) => window.glimmetToolsBench[name](...args),
      [name, args],
    );
  // A warm-up pass of each, then the measured ones.
  await run("rerender", "cards", 5);
  for (const mode of ["cards", "fresh", "none"])
    rows.push({ what: "rerender", ...(await run("rerender", mode, ROUNDS)) });
  await run("tick", 20, 5);
  rows.push({ what: "tick", ...(await run("tick", 20, ROUNDS)) });
  rows.push({ what: "tick", ...(await run("tick", 1, ROUNDS)) });
} finally {
  await browser.close();
}

const ms = (x) => x.toFixed(2);
const ratio = (x) => (x / FRAME_MS).toFixed(3);
const label = {
  cards: "with the tool-card seam (detections and panels kept per prompt)",
  fresh: "a new seam every render (nothing kept)",
  none: "no card seam (card messages drawn as replies)",
};
console.log(
  `# Tool cards (${ROUNDS} rounds, headless Chromium, React production build)\n`,
);
console.log(
  "Re-render of a 200-message conversation with 20 card turns when one reply changes:\n",
);
console.log(
  "| variant | cards | reply cards | median ms | p95 ms | median / 16.7 ms frame |",
);
console.log("| --- | --- | --- | --- | --- | --- |");
for (const r of rows.filter((r) => r.what === "rerender"))
  console.log(
    `| ${label[r.mode]} | ${r.cards} | ${r.replyCards} | ${ms(r.median)} | ${ms(r.p95)} | ${ratio(r.median)} |`,
  );
console.log(
  "\nOne tick of the shared 1-second ticker (timer callback, render and commit):\n",
);
console.log(
  "| clocks on screen | listeners | median ms | p95 ms | median / 16.7 ms frame |",
);
console.log("| --- | --- | --- | --- | --- |");
for (const r of rows.filter((r) => r.what === "tick"))
  console.log(
    `| ${r.clocks} | ${r.listeners} | ${ms(r.median)} | ${ms(r.p95)} | ${ratio(r.median)} |`,
  );
