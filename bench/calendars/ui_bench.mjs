// The calendar screens in headless Chromium: the panel drawing 500 of
// today's events (render, style and layout) beside one 16.7 ms frame; the
// real UI linking five calendars of 100 events each through the consent
// window, opening the panel; then the page left idle, counting every
// request it and the Calendar API fake see. Prints Markdown.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startCalendarServices } from "../../ui/calendars/testing/startCalendarServices.mjs";
import {
  buildUiWith,
  fillSignUp,
  passAgeGate,
  launchBrowser,
  profilePastFirstStart,
  terms,
  workspace,
} from "../../tests/e2e/support/index.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const builtUi = path.join(root, "build/bench-calendar-ui");
const rounds = Number(process.env.BENCH_ROUNDS ?? 40);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 30_000);
const FRAME_MS = 1000 / 60;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[
    Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)
  ];
};

const buildUi = (google) =>
  buildUiWith(builtUi, {
    VITE_GOOGLE_OAUTH_URL: google.GOOGLE_OAUTH_URL,
    VITE_GOOGLE_CALENDAR_API_URL: google.GOOGLE_CALENDAR_API_URL,
  });

async function bundleDrawEntry() {
  const esbuild = await import(
    path.join(root, "ui/node_modules/esbuild/lib/main.js")
  );
  const bundle = await esbuild.build({
    entryPoints: [path.join(here, "draw_entry.tsx")],
    bundle: true,
    format: "iife",
    target: "es2022",
    jsx: "automatic",
    minify: true,
    define: { "process.env.NODE_ENV": '"production"', "import.meta.env": "{}" },
    nodePaths: [path.join(root, "ui/node_modules")],
    // The page takes its styles from the built UI; the panel's own CSS import is left out.
    loader: { ".css": "empty" },
    write: false,
  });
  return bundle.outputFiles[0].text;
}

const services = await startCalendarServices({
  staticDir: builtUi,
  beforeServer: buildUi,
});
const browser = await launchBrowser();
try {
  // --- the panel alone, 500 events -------------------------------------------
  const css = readdirSync(path.join(builtUi, "assets"))
    .filter((name) => name.endsWith(".css"))
    .map((name) => readFileSync(path.join(builtUi, "assets", name), "utf8"))
    .join("\n");
  const drawPage = await browser.newPage({
    viewport: { width: 1280, height: 900 },
  });
  await drawPage.setContent("<!doctype html><html><body></body></html>");
  await drawPage.addStyleTag({ content: css });
  await drawPage.evaluate(await bundleDrawEntry());
  const draw = async (count) => {
    const times = [];
    for (let i = 0; i < 5 + rounds; i++) {
      const took = await drawPage.evaluate(
        (n) => window.drawCalendarPanel(n),
        count,
      );
      if (i >= 5) times.push(took);
    }
    return times;
  };
  const draw500 = await draw(500);
  const draw50 = await draw(50);

  // --- the real UI: five calendars linked, panel opened, then idle ----------
  const now = new Date();
  const emails = Array.from({ length: 5 }, (_, i) => `idle-${i}@example.test`);
  for (const email of emails)
    for (let e = 0; e < 100; e++) {
      const start = new Date(
        now.getFullYear(),
        now.getMonth(),
        now.getDate(),
        8,
        e,
      );
      await services.addEvent(email, {
        summary: `Event ${e}`,
        start: { dateTime: start.toISOString() },
        end: { dateTime: new Date(start.getTime() + 1_800_000).toISOString() },
      });
    }
  const context = await profilePastFirstStart(browser);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${services.url}/app`);
  await terms(page).check();
  await fillSignUp(page, {
    name: "Bench",
    email: `bench-${Date.now()}@example.test`,
    password: "correct horse 42",
  });
  await workspace(page).waitFor();
  await passAgeGate(page);
  await page.getByRole("button", { name: "Settings" }).click();
  const card = page.getByRole("group", { name: "Calendar Synchronization" });
  await card.getByRole("switch", { name: /Sync Calendar/ }).check();
  await card.getByRole("button", { name: "View Synced Accounts" }).click();
  for (const email of emails) {
    await services.consentAs(email);
    const [popup] = await Promise.all([
      context.waitForEvent("page"),
      card.getByRole("button", { name: /Google Calendar/ }).click(),
    ]);
    if (!popup.isClosed()) await popup.waitForEvent("close");
    await page.locator(`[data-linked-account="${email}"]`).waitFor();
  }
  // The last link's sync has all 500 events once the panel can show them; the
  // panel draws the first 60 at once and the rest as the list scrolls.
  const opened = await page.evaluate(async () => {
    const open = [...document.querySelectorAll("button")].find((b) =>
      b.textContent.includes("Your Calendar Events"),
    );
    for (let i = 0; i < 400; i++) {
      // wait until the store holds every event: the tile's spinner is gone
      if (!document.querySelector('[aria-busy="true"]')) break;
      await new Promise((r) => setTimeout(r, 25));
    }
    const start = performance.now();
    open.click();
    const rows = () => document.querySelectorAll("[data-calendar-event]");
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    for (;;) {
      await frame();
      if (rows().length >= 60) break;
    }
    const firstPage = performance.now() - start;
    // Scrolling to the end draws the rest, a page at a time.
    const scrollStart = performance.now();
    while (rows().length < 500) {
      if (performance.now() - scrollStart > 30_000)
        throw new Error(
          `only ${rows().length} of 500 events drawn after scrolling`,
        );
      rows()[rows().length - 1].scrollIntoView();
      await frame();
    }
    return { firstPage, scrolled: performance.now() - scrollStart };
  });

  const pageRequests = [];
  const isCalendarRequest = (url) =>
    url.startsWith(services.google.GOOGLE_CALENDAR_API_URL) ||
    /\/api\/(calendar\/proxy|config\/google)/.test(url);
  page.on("request", (request) => pageRequests.push(request.url()));
  const before = (await services.calendarRequests()).length;
  await new Promise((resolve) => setTimeout(resolve, idleMs));
  const calendarRequests = (await services.calendarRequests()).length - before;
  await context.close();

  const row = (name, values) =>
    `| ${name} | ${percentile(values, 50).toFixed(2)} | ${percentile(values, 95).toFixed(2)} | ${(percentile(values, 50) / FRAME_MS).toFixed(2)} |`;
  console.log(`### calendars — drawing in Chromium (${rounds} rounds)\n`);
  console.log("| Measure | p50 ms | p95 ms | p50 / 16.7 ms frame |");
  console.log("| --- | --- | --- | --- |");
  console.log(
    row("panel with 500 of today's events: render + style + layout", draw500),
  );
  console.log(row("panel with 50 events", draw50));
  console.log(
    `\nTarget < 16 ms for 500 events: ${percentile(draw500, 50) < 16 ? "met" : "MISSED"} (p50).`,
  );
  console.log(
    `Real UI, five calendars linked: click → first 60 of 500 events on screen ${opened.firstPage.toFixed(1)} ms (${(opened.firstPage / FRAME_MS).toFixed(2)} frames); scrolled to the end, all 500 drawn after ${opened.scrolled.toFixed(1)} ms.`,
  );
  console.log(
    `Idle ${(idleMs / 1000).toFixed(0)} s with the panel open: ${pageRequests.filter(isCalendarRequest).length} calendar requests from the page (relay, configuration or Calendar API; ${pageRequests.length} requests in all, the account service's live-query polls among them), ${calendarRequests} requests reaching the Calendar API.`,
  );
} finally {
  await browser.close();
  await services.stop();
}
