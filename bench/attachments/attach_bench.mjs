// A 25 MB file in headless Chromium: the time from choosing it to its chip on
// screen, and from choosing it to its base64 JSON body received by a
// loopback server, with the longest task the page ran meanwhile, for the
// workspace's way (sliced FileReader base64 joined into a Blob body) beside
// naive peers (one btoa over the whole file, or one readAsDataURL, then
// JSON.stringify). Medians of BENCH_RUNS runs.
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
const runs = Number(process.env.BENCH_RUNS ?? 5);
const MB = Number(process.env.BENCH_MB ?? 25);

const built = await esbuild.build({
  entryPoints: [path.join(here, "harness.tsx")],
  bundle: true,
  format: "esm",
  target: "es2022",
  jsx: "automatic",
  minify: true,
  define: { "process.env.NODE_ENV": '"production"', "import.meta.env": "{}" },
  write: false,
  nodePaths: [path.join(root, "ui/node_modules")],
  loader: { ".css": "empty" },
});
const js = built.outputFiles[0].text;
const html = `<!doctype html><html><body><div id="root"></div><script type="module" src="/harness.js"></script></body></html>`;
const server = createServer((req, res) => {
  if (req.url === "/echo") {
    let bytes = 0;
    req.on("data", (chunk) => (bytes += chunk.length));
    req.on("end", () => res.end(String(bytes)));
    return;
  }
  const script = req.url.startsWith("/harness.js");
  res.writeHead(200, {
    "content-type": script ? "text/javascript" : "text/html",
  });
  res.end(script ? js : html);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launchBrowser();
const page = await (await browser.newContext()).newPage();
await page.goto(`${origin}/?slice=${process.env.BENCH_SLICE ?? ""}`);
await page.waitForFunction(() => window.bench !== undefined);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function measure(kind, way) {
  const samples = [];
  for (let i = 0; i < runs; i += 1)
    samples.push(
      await page.evaluate(
        ([k, w, mb]) => window.bench[k](w, mb),
        [kind, way, MB],
      ),
    );
  return {
    ms: median(samples.map((s) => s.ms)),
    longestTaskMs: median(samples.map((s) => s.longestTaskMs)),
    received: samples[0].received,
  };
}

const rows = [];
for (const [kind, ways] of [
  ["chip", ["ours", "naive"]],
  ["body", ["ours", "naive", "dataUrl"]],
]) {
  const results = {};
  for (const way of ways) results[way] = await measure(kind, way);
  for (const way of ways) {
    const r = results[way];
    rows.push(
      `${kind.padEnd(5)} ${way.padEnd(8)} ${r.ms.toFixed(1).padStart(8)} ms  longest task ${r.longestTaskMs.toFixed(1).padStart(7)} ms` +
        (way === "ours"
          ? ""
          : `  (peer/ours: ${(r.ms / results.ours.ms).toFixed(1)}x time)`) +
        (r.received ? `  body ${r.received} bytes` : ""),
    );
  }
}
if (process.env.BENCH_STEPS)
  console.log(
    JSON.stringify(await page.evaluate((mb) => window.bench.steps(mb), MB)),
  );
console.log(`attachments, ${MB} MB file, medians of ${runs} runs`);
for (const row of rows) console.log(row);
await browser.close();
server.close();
