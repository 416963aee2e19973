// Bundles page.tsx (the real card panel and media look-ups, React in its
// production build, each card body its own chunk) with the media fakes'
// addresses as the UI's settings, serves it from a loopback page origin and
// drives it in headless Chromium.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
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

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 30);
const LIMIT_MS = 100;

const fakes = startProgram(
  builtProgram("glimmet-fakes"),
  ["bench", "--media"],
  {
    ready: /MEDIA_CONTROL_URL=.*\n/,
  },
);
await fakes.started;
const s = settingLines(fakes.output());

const out = mkdtempSync(path.join(tmpdir(), "glimmet-media-bench-"));
await esbuild.build({
  entryPoints: [path.join(here, "page.tsx")],
  bundle: true,
  splitting: true,
  format: "esm",
  outdir: out,
  target: "es2022",
  jsx: "automatic",
  minify: true,
  nodePaths: [modules],
  loader: { ".css": "empty" },
  define: {
    "process.env.NODE_ENV": '"production"',
    "import.meta.env": JSON.stringify({
      VITE_SPORTSDB_URL: s.SPORTSDB_URL,
      VITE_ITUNES_SEARCH_URL: s.ITUNES_SEARCH_URL,
      VITE_NEWS_FEED_URL: s.NEWS_FEED_URL,
      // Nothing leaves the machine: the weather card's services are a closed port.
      VITE_OPEN_METEO_URL: "http://127.0.0.1:9",
      VITE_OPEN_METEO_GEOCODING_URL: "http://127.0.0.1:9",
      VITE_NOMINATIM_URL: "http://127.0.0.1:9",
    }),
    FAKES: JSON.stringify({
      sportsDb: s.SPORTSDB_URL,
      itunes: s.ITUNES_SEARCH_URL,
      newsFeed: s.NEWS_FEED_URL,
    }),
  },
  logLevel: "error",
});

// The page and its chunks from loopback, as the fakes are loopback services
// too; /api/omdb relays to the OMDb fake with the key, as the API service does.
const pageServer = createServer(async (request, response) => {
  const url = new URL(request.url, "http://x");
  if (url.pathname === "/api/omdb") {
    const relayed = await fetch(
      `${s.OMDB_BASE_URL}?${url.searchParams}&apikey=${s.OMDB_API_KEY}`,
    );
    response.writeHead(relayed.status, { "Content-Type": "application/json" });
    response.end(await relayed.text());
    return;
  }
  const name = path.basename(url.pathname);
  if (name.endsWith(".js")) {
    try {
      response.writeHead(200, { "Content-Type": "text/javascript" });
      response.end(readFileSync(path.join(out, name)));
    } catch {
      response.writeHead(404).end();
    }
    return;
  }
  response.writeHead(200, { "Content-Type": "text/html" });
  response.end(
    '<!doctype html><html><body><div id="root"></div><script type="module" src="/page.js"></script></body></html>',
  );
});
await new Promise((resolve) => pageServer.listen(0, "127.0.0.1", resolve));
const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;

const PROMPTS = [
  "sports chelsea",
  "movie inception",
  "music believer",
  "news nasa",
  "weather paris",
];

const browser = await launchBrowser();
const results = { cold: Object.fromEntries(PROMPTS.map((p) => [p, []])) };
try {
  const open = async () => {
    const page = await browser.newPage({
      viewport: { width: 1280, height: 1000 },
    });
    page.on("pageerror", (error) => console.error("page error:", error));
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.glimmetMediaBench !== undefined);
    return page;
  };
  const call = (page, name, ...args) =>
    page.evaluate(
      ([name, args]) => window.glimmetMediaBench[name](...args),
      [name, args],
    );

  // First draw of each card in a fresh page: its chunk is fetched then.
  for (let round = 0; round < Math.min(ROUNDS, 10); round += 1) {
    const page = await open();
    for (const prompt of PROMPTS) {
      const times = await call(page, "loaders", [prompt], 1);
      results.cold[prompt].push(times[prompt].median);
    }
    await page.close();
  }
  const page = await open();
  results.warm = await call(page, "loaders", PROMPTS, ROUNDS);
  results.memo = await call(page, "memo", 3);
  results.films = await call(page, "filmCost", [
    "movie inception",
    "The Matrix",
    "Interstellar",
    "Mission: Impossible - Fallout",
    "Spider-Man: Into the Spider-Verse",
    "movie alien",
  ]);
} finally {
  await browser.close();
  await fakes.stop();
  pageServer.close();
  rmSync(out, { recursive: true, force: true });
}

const ms = (x) => x.toFixed(1);
const sortedOf = (xs) => [...xs].sort((a, b) => a - b);
const med = (xs) => sortedOf(xs)[Math.floor(xs.length / 2)];
const weatherCold = med(results.cold["weather paris"]);
const weatherWarm = results.warm["weather paris"].median;

console.log(
  `# Media cards (${ROUNDS} rounds, headless Chromium, React production build)\n`,
);
console.log(
  "Loader: from the card panel's render call to the card's own loading text.\n",
);
console.log(
  "| card | first draw, chunk fetched: median ms (max) | drawn again: median ms (p95) | first / weather | within 100 ms |",
);
console.log("| --- | --- | --- | --- | --- |");
for (const prompt of PROMPTS) {
  const cold = results.cold[prompt];
  const warm = results.warm[prompt];
  const within =
    Math.max(...cold) <= LIMIT_MS && warm.p95 <= LIMIT_MS ? "yes" : "no";
  console.log(
    `| ${prompt}${prompt.startsWith("weather") ? " (peer)" : ""} | ${ms(med(cold))} (${ms(Math.max(...cold))}) | ${ms(warm.median)} (${ms(warm.p95)}) | ${(med(cold) / weatherCold).toFixed(2)} / ${(warm.median / weatherWarm).toFixed(2)} | ${within} |`,
  );
}
const { passes, unmemoised } = results.memo;
console.log(
  "\nTwenty media cards of one conversation (5 sports, 5 movie, 5 music, 5 news), opened and then opened again three times:\n",
);
console.log("| | first open | opened again (each) |");
console.log("| --- | --- | --- |");
console.log(
  `| requests with the window's memo | ${passes[0]} | ${passes.slice(1).join(", ")} |`,
);
console.log(
  `| peer: the same look-ups unmemoised | ${unmemoised[0]} | ${unmemoised.slice(1).join(", ")} |`,
);
console.log(
  `\nRatio of requests opened again, memo / peer: ${passes.slice(1).reduce((a, b) => a + b, 0)} / ${unmemoised.slice(1).reduce((a, b) => a + b, 0)} = ${(passes.slice(1).reduce((a, b) => a + b, 0) / unmemoised.slice(1).reduce((a, b) => a + b, 0)).toFixed(2)}.\n`,
);
console.log(
  "A film's OMDb requests (search, id, title) against the distinct queries its strategies produce:\n",
);
console.log(
  "| prompt | OMDb requests | of them distinct | distinct queries | peer: every strategy asked (search + title) | ratio |",
);
console.log("| --- | --- | --- | --- | --- | --- |");
for (const f of results.films)
  console.log(
    `| ${f.title} | ${f.requests} | ${f.distinctRequests} | ${f.distinctQueries} | ${f.withoutSkipping} | ${(f.requests / f.withoutSkipping).toFixed(2)} |`,
  );
