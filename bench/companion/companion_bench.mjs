// Companions in headless Chromium: main-thread CPU per wander tick of
// fifteen companions in scary mode (beside the same page with none),
// frames and CPU per pointer move while dragging one of them (beside the
// same moves over an empty page), and the time from a badge award to its
// notice on screen. Every figure is set against one 16.7 ms frame.
// CPU is the renderer main thread's own time from a trace, so a machine
// busy with other work inflates it less than wall time would.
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
const seconds = Number(process.env.BENCH_SECONDS ?? 10);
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
  loader: { ".css": "css" },
});
const js = built.outputFiles.find((f) => f.path.endsWith(".js")).text;
const css = built.outputFiles.find((f) => f.path.endsWith(".css"))?.text ?? "";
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

async function openHarness(query) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
  });
  const page = await context.newPage();
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => window.bench !== undefined);
  await page.waitForTimeout(1_500); // warm up
  return { context, page };
}

/** Renderer main-thread CPU (ms) while `work` runs. */
async function mainThreadCpu(page, work) {
  await browser.startTracing(page, {
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline"],
  });
  const started = Date.now();
  await work();
  const elapsed = Date.now() - started;
  const events = JSON.parse(
    (await browser.stopTracing()).toString(),
  ).traceEvents;
  const main = events.find(
    (e) => e.name === "thread_name" && e.args?.name === "CrRendererMain",
  );
  let cpu = 0;
  for (const e of events) {
    if (
      e.name === "RunTask" &&
      e.ph === "X" &&
      e.tid === main.tid &&
      e.pid === main.pid
    )
      cpu += (e.tdur ?? e.dur) / 1000;
  }
  return { cpu, elapsed };
}

async function idle(query) {
  const { context, page } = await openHarness(query);
  try {
    let moves = 0;
    const { cpu, elapsed } = await mainThreadCpu(page, async () => {
      const before = await page.evaluate(() => window.bench.moves());
      await page.waitForTimeout(seconds * 1000);
      moves = (await page.evaluate(() => window.bench.moves())) - before;
    });
    return {
      cpuPerSecond: (cpu * 1000) / elapsed,
      moves: (moves * seconds * 1000) / elapsed,
    };
  } finally {
    await context.close();
  }
}

/** Drags the first companion (or, with none, moves over the page) 180 times. */
async function drag(query) {
  const { context, page } = await openHarness(query);
  try {
    const body = page.locator(".gc-body").first();
    const box = (await body.count()) > 0 ? await body.boundingBox() : null;
    const x = box ? box.x + box.width / 2 : 400;
    const y = box ? box.y + box.height / 2 : 400;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.evaluate(() => {
      window.frameCount = 0;
      window.counting = true;
      const count = () => {
        window.frameCount += 1;
        if (window.counting) requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    });
    const steps = 180;
    let frames = 0;
    let loop = 0;
    const { cpu, elapsed } = await mainThreadCpu(page, async () => {
      const first = await page.evaluate(() => window.frameCount);
      const t0 = Date.now();
      for (let i = 1; i <= steps; i++) {
        await page.mouse.move(x + (i % 60) * 4, y + (i % 45) * 3);
        await page.waitForTimeout(FRAME_MS);
      }
      loop = Date.now() - t0;
      frames = (await page.evaluate(() => window.frameCount)) - first;
      if (box && !(await page.$('[data-dragging="true"]')))
        throw new Error("the companion was not being dragged");
    });
    await page.evaluate(() => {
      window.counting = false;
    });
    await page.mouse.up();
    return { cpu, elapsed, steps, fps: (frames * 1000) / loop };
  } finally {
    await context.close();
  }
}

async function awards() {
  const { context, page } = await openHarness("companions=15&scary=1");
  try {
    const times = [];
    for (let i = 0; i < 20; i++) {
      await page.evaluate(() => window.bench.reset());
      times.push(await page.evaluate(() => window.bench.award("beta_tester")));
    }
    return times.sort((a, b) => a - b);
  } finally {
    await context.close();
  }
}

const fmt = (n, d = 2) => n.toFixed(d);
const row = (label, ms, digits = 3) =>
  console.log(
    `| ${label} | ${fmt(ms, digits)} ms | 16.7 ms | ${fmt(ms / FRAME_MS, 3)} |`,
  );
try {
  const empty = await idle("companions=0");
  const scary = await idle("companions=15&scary=1");
  const calm = await idle("companions=15&scary=0");
  const scaryTicks = scary.moves / seconds;
  const calmTicks = calm.moves / seconds;
  const overEmpty = (r) => r.cpuPerSecond - empty.cpuPerSecond;
  const dragged = await drag("companions=15&scary=1");
  const hovering = await drag("companions=0");
  // What the fifteen companions cost on their own during the drag is taken off.
  const dragCpu =
    (dragged.cpu - (scary.cpuPerSecond * dragged.elapsed) / 1000) /
    dragged.steps;
  const moveCpu =
    (hovering.cpu - (empty.cpuPerSecond * hovering.elapsed) / 1000) /
    hovering.steps;
  const times = await awards();

  console.log(`# Companions in headless Chromium (${seconds} s windows)\n`);
  console.log("| Measure | figure | one frame | figure / frame |");
  console.log("| --- | --- | --- | --- |");
  row(
    `main-thread CPU per wander tick, 15 companions in scary mode (${fmt(scaryTicks, 1)} ticks/s)`,
    overEmpty(scary) / scaryTicks,
  );
  row(
    "main-thread CPU per second, 15 companions in scary mode",
    overEmpty(scary),
  );
  row(
    `main-thread CPU per wander tick, 15 calm companions (${fmt(calmTicks, 1)} ticks/s)`,
    overEmpty(calm) / calmTicks,
  );
  row("main-thread CPU per pointer move, dragging a companion", dragCpu);
  row("main-thread CPU per pointer move over an empty page (peer)", moveCpu);
  const fpsRow = (label, r) =>
    console.log(
      `| frames per second ${label} (${r.steps} moves) | ${fmt(r.fps, 1)} | 60 | ${fmt(r.fps / 60, 3)} |`,
    );
  fpsRow("while dragging", dragged);
  fpsRow("while moving over an empty page (peer)", hovering);
  row(`award → notice on screen, median of ${times.length}`, times[10], 2);
  row("award → notice on screen, slowest", times.at(-1), 2);
  console.log(
    `\nEmpty page: ${fmt(empty.cpuPerSecond)} ms of main-thread CPU per second (taken off above).`,
  );
} finally {
  await browser.close();
  server.close();
}
