// First render of a shared Box ("/shared/<id>", signed out) against the
// workspace ("/app", signed in, until the composer shows): the compressed
// bytes of every script and style each page loaded, and the time from
// navigation to content (median of N, after one warm-up run each).
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const support = (name) => import(path.join(root, "tests/e2e/support", name));
const { startServer } = await support("services.mjs");
const { launchBrowser, bundleCloudClient } = await support("browser.mjs");
const runs = Number(process.env.BENCH_RUNS ?? 10);

const gzipOf = (pathname) =>
  gzipSync(readFileSync(path.join(root, "dist", pathname)), { level: 9 })
    .length;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2
    ? s[(s.length - 1) / 2]
    : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = (n) => (n / 1024).toFixed(1);

const server = await startServer();
const browser = await launchBrowser();
const results = {};
try {
  // A member with one shared Box, and their signed-in storage.
  const setup = await browser.newContext();
  const page = await setup.newPage();
  await page.goto(`${server.url}/cloud/v1/jwks.json`);
  await page.evaluate(await bundleCloudClient());
  const shareId = await page.evaluate(async () => {
    const client = glimmetCloudTest.open();
    const { user } = await client.auth.signUpWithEmail(
      `bench-${Date.now()}@example.test`,
      "secret-pass-1",
    );
    await client.db.setDoc(`users/${user.uid}`, {
      isAgeVerified: true,
      age: 30,
      dob: "1996-01-01",
    });
    const id = crypto.randomUUID();
    await client.db.setDoc(`publicShares/${id}`, {
      title: "Benchmark Box",
      messages: Array.from({ length: 20 }, (_, i) => ({
        role: i % 2 ? "ai" : "user",
        persona: i % 2 ? "flash" : null,
        content: `Message **${i}** with a [link](https://example.test/${i}).`,
      })),
    });
    return id;
  });
  const signedIn = await setup.storageState();
  await setup.close();

  const pages = {
    "shared Box (signed out)": {
      url: `/shared/${shareId}`,
      storage: undefined,
      ready: "text=🔒 Shared Box • Read Only",
    },
    "workspace (signed in)": {
      url: "/app",
      storage: signedIn,
      ready: "#message-input",
    },
  };
  for (const [name, spec] of Object.entries(pages)) {
    const times = [];
    let assets = [];
    for (let i = 0; i < runs + 1; i++) {
      const context = await browser.newContext(
        spec.storage ? { storageState: spec.storage } : {},
      );
      await context.addInitScript(() => {
        localStorage.setItem("glimmet_den_device_type", "laptop");
        localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
      });
      await context.route(/accounts\.google\.com/, (route) => route.abort());
      const loaded = new Set();
      context.on("requestfinished", (request) => {
        const { pathname } = new URL(request.url());
        if (/^\/assets\/.+\.(js|css)$/.test(pathname)) loaded.add(pathname);
      });
      const tab = await context.newPage();
      await tab.goto(`${server.url}${spec.url}`);
      await tab.waitForSelector(spec.ready);
      const elapsed = await tab.evaluate(() => performance.now());
      if (i > 0) times.push(elapsed);
      assets = [...loaded];
      await context.close();
    }
    results[name] = {
      ms: median(times),
      bytes: assets.reduce((sum, file) => sum + gzipOf(file), 0),
      files: assets.length,
    };
  }
} finally {
  await browser.close();
  await server.stop();
}

const shared = results["shared Box (signed out)"];
const work = results["workspace (signed in)"];
console.log(`# Shared Box first render (${runs} runs, median)\n`);
console.log("| Page | JS+CSS files | gzip KiB | navigation → content, ms |");
console.log("| --- | --- | --- | --- |");
for (const [name, r] of Object.entries(results))
  console.log(`| ${name} | ${r.files} | ${kb(r.bytes)} | ${r.ms.toFixed(0)} |`);
console.log(
  `| shared / workspace | | ${(shared.bytes / work.bytes).toFixed(2)} | ${(shared.ms / work.ms).toFixed(2)} |`,
);
