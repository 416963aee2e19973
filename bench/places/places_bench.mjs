// Bundles page.tsx (the real weather card and place list, React in its
// production build) with the Open-Meteo fake's address as the UI's setting,
// serves it from a page origin of its own and drives it in headless Chromium.
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const modules = path.join(root, "ui/node_modules");
const { launchBrowser } = await import(
  path.join(root, "tests/e2e/support/browser.mjs")
);
const { builtProgram, settingLines, startProgram } = await import(
  path.join(root, "ui/foundation/testing/program.mjs")
);
const esbuild = await import(path.join(modules, "esbuild/lib/main.js"));

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 40);
const FRAME_MS = 1000 / 60;

const fakes = startProgram(
  builtProgram("glimmet-fakes"),
  ["bench", "--places"],
  {
    ready: /PLACES_CONTROL_URL=.*\n/,
  },
);
await fakes.started;
const { OPEN_METEO_URL } = settingLines(fakes.output());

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
  define: {
    "process.env.NODE_ENV": '"production"',
    "import.meta.env": JSON.stringify({
      VITE_OPEN_METEO_URL: OPEN_METEO_URL,
      VITE_OPEN_METEO_GEOCODING_URL: OPEN_METEO_URL,
    }),
    OPEN_METEO: JSON.stringify(OPEN_METEO_URL),
  },
  logLevel: "error",
});

// The page is served from loopback, as the fakes are loopback services too.
const pageServer = createServer((_, response) => {
  response.writeHead(200, { "Content-Type": "text/html" });
  response.end(
    '<!doctype html><html><body><div id="root"></div></body></html>',
  );
});
await new Promise((resolve) => pageServer.listen(0, "127.0.0.1", resolve));
const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;

const browser = await launchBrowser();
const results = {};
try {
  const page = await browser.newPage({
    viewport: { width: 1280, height: 1000 },
  });
  page.on("pageerror", (error) => console.error("page error:", error));
  page.on("requestfailed", (r) =>
    console.error("failed:", r.url(), r.failure()?.errorText),
  );
  await page.goto(pageUrl);
  await page.evaluate(bundle.outputFiles[0].text);
  const run = (name, ...args) =>
    page.evaluate(
      ([name, args]) => window.glimmetPlacesBench[name](...args),
      [name, args],
    );
  await run("weatherCard", 3);
  await run("rawWeather", 3);
  results.weather = await run("weatherCard", ROUNDS);
  results.raw = await run("rawWeather", ROUNDS);
  await run("placeList", 5000, 3);
  results.list = await run("placeList", 5000, ROUNDS);
  results.drawOnly = await run("placeList", 5000, ROUNDS, true);
  results.small = await run("placeList", 50, ROUNDS);
} finally {
  await browser.close();
  await fakes.stop();
  pageServer.close();
}

const ms = (x) => x.toFixed(2);
const { weather, raw, list, drawOnly, small } = results;
console.log(
  `# Weather and maps cards (${ROUNDS} rounds, headless Chromium, React production build)\n`,
);
console.log(
  "Weather card, `weather paris`, empty caches, against the Open-Meteo fake:\n",
);
console.log("| measure | median ms | p95 ms | target |");
console.log("| --- | --- | --- | --- |");
console.log(
  `| forecast answered → card shows its temperature | ${ms(weather.median)} | ${ms(weather.p95)} | < 300 ms |`,
);
console.log(
  `| peer: same answers fetched by hand → one text written | ${ms(raw.median)} | ${ms(raw.p95)} | |`,
);
console.log(
  `\nRequests: first open ${weather.firstOpenRequests} (geocoding, forecast), reopened within ten minutes ${weather.reopenRequests}.\n`,
);
console.log(
  "Nearby place list (read, sorted, cut to the nearest 50, drawn; through the commit):\n",
);
console.log(
  "| elements | rows | median ms | p95 ms | median / 16.7 ms frame | target |",
);
console.log("| --- | --- | --- | --- | --- | --- |");
console.log(
  `| 5,000 | ${list.shown} | ${ms(list.median)} | ${ms(list.p95)} | ${(list.median / FRAME_MS).toFixed(2)} | < 50 ms |`,
);
console.log(
  `| peer: 50 read beforehand, drawing only | ${drawOnly.shown} | ${ms(drawOnly.median)} | ${ms(drawOnly.p95)} | ${(drawOnly.median / FRAME_MS).toFixed(2)} | |`,
);
console.log(
  `| 50 | ${small.shown} | ${ms(small.median)} | ${ms(small.p95)} | ${(small.median / FRAME_MS).toFixed(2)} | |`,
);
console.log(
  `\nRatios: weather card / peer ${(weather.median / raw.median).toFixed(1)}×; 5,000-element list / drawing only ${(list.median / drawOnly.median).toFixed(1)}×.`,
);
