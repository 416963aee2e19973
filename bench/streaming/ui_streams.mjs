// Replies as they are written, in headless Chromium against the real server,
// its cloud service and the provider fakes, signed up through the form:
//
// 1. The provider's first piece → its first character on screen: the fake
//    stamps the piece with the wall-clock time it is written, and the page
//    notes the frame that first shows the card's text. Beside it, in the same
//    page, the floor: a plain fetch of the same stream that puts the text
//    into a bare element (no React, no Markdown).
// 2. Every persona streaming 50 pieces a second (multi-persona mode): the
//    frame rate and the main thread's busy share (DevTools task time) while
//    all ten cards stream at once (one request carries every persona of a
//    send), beside the idle page.
//
// BENCH_ROUNDS (default 30) sizes part 1. Prints Markdown.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const support = await import(path.join(root, "tests/e2e/support/index.mjs"));
const { PERSONAS, PERSONA_FAKE: FAKE, launchBrowser, sitePage, signUpThroughForm, startSite, bundleCloudClient } =
  support;

const rounds = Number(process.env.BENCH_ROUNDS ?? 30);
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const f1 = (n) => n.toFixed(1);

const site = await startSite({ providers: true });
const browser = await launchBrowser();
const member = { name: "Bench Streamer", email: "bench-streams@example.test", password: "secret-pass-1" };
try {
  const { page } = await sitePage(browser, site, { viewport: { width: 1440, height: 1000 } });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await signUpThroughForm(page, site.url, member);

  const script = async (fake, order) => {
    const response = await fetch(`${site.controlUrl}/script/${fake}`, {
      method: "POST",
      body: JSON.stringify({ stream: order }),
    });
    if (!response.ok) throw new Error(`script ${fake}: ${response.status}`);
  };

  // ---- 1. first piece → first character visible
  await page.getByRole("button", { name: "Switch to Single-Persona" }).click();
  await page.getByRole("group", { name: "Persona" }).getByRole("button", { name: "Claude" }).click();
  await page.evaluate(() => {
    window.firstShown = [];
    new MutationObserver(() => {
      for (const live of document.querySelectorAll("[data-streaming]:not([data-timed])")) {
        live.setAttribute("data-timed", "");
        const stamp = Number(/T(\d+)T/.exec(live.textContent)?.[1]);
        requestAnimationFrame(() =>
          window.firstShown.push((performance.timeOrigin + performance.now()) - stamp / 1000),
        );
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  const ui = [];
  for (let i = 0; i < rounds + 2; i += 1) {
    await script("anthropic", { texts: ["T{now}T first ", "and the rest"], delayMs: 30, stamped: true });
    await support.sendPrompt(page, `Timing round ${i}`);
    await page.waitForFunction((n) => window.firstShown.length > n, i);
    await page.waitForFunction(() => !document.querySelector('[data-status="loading"]'));
    if (i >= 2) ui.push(await page.evaluate((n) => window.firstShown[n], i));
  }
  // The floor: the same stream read by a plain fetch into a bare element.
  const clientScript = await bundleCloudClient();
  await page.evaluate(clientScript);
  const floor = [];
  for (let i = 0; i < rounds + 2; i += 1) {
    await script("anthropic", { texts: ["T{now}T first ", "and the rest"], delayMs: 30, stamped: true });
    const ms = await page.evaluate(
      async ({ email, password }) => {
        window.floorClient ??= glimmetCloudTest.open();
        if (!window.floorClient.auth.currentUser())
          await window.floorClient.auth.signInWithEmail(email, password);
        const token = await window.floorClient.auth.currentUser().getIdToken();
        const response = await fetch("/api/claude/chat", {
          method: "POST",
          headers: {
            "Content-Type": "application/json",
            Accept: "text/event-stream",
            Authorization: `Bearer ${token}`,
          },
          body: JSON.stringify({ messages: [{ role: "user", content: "Hi" }] }),
        });
        const reader = response.body.getReader();
        const box = document.body.appendChild(document.createElement("div"));
        const decoder = new TextDecoder();
        let text = "";
        let shown = null;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          text += decoder.decode(value, { stream: true });
          const stamp = /T(\d+)T/.exec(text)?.[1];
          if (stamp && shown === null) {
            box.textContent = text;
            shown = await new Promise((resolve) =>
              requestAnimationFrame(() =>
                resolve(performance.timeOrigin + performance.now() - Number(stamp) / 1000),
              ),
            );
          }
        }
        box.remove();
        return shown;
      },
      { email: member.email, password: member.password },
    );
    if (i >= 2) floor.push(ms);
  }

  // ---- 2. every persona streaming 50 pieces a second
  await page.getByRole("button", { name: "Switch to Multi-Persona" }).click();
  const metrics = async () =>
    Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const frames = (ms) =>
    page.evaluate(
      (ms) =>
        new Promise((resolve) => {
          let count = 0;
          const started = performance.now();
          const tick = () => {
            count += 1;
            if (performance.now() - started < ms) requestAnimationFrame(tick);
            else resolve((count * 1000) / (performance.now() - started));
          };
          requestAnimationFrame(tick);
        }),
      ms,
    );
  const idleBefore = await metrics();
  const idleFps = await frames(3000);
  const idleAfter = await metrics();
  const idleBusy = (idleAfter.TaskDuration - idleBefore.TaskDuration) / 3;

  const words = Array.from({ length: 150 }, (_, i) =>
    i % 25 === 24 ? "**done**\n\n" : i % 7 === 0 ? "`code` " : "word ",
  );
  for (const persona of PERSONAS) await script(FAKE[persona], { texts: words, delayMs: 20 });
  await support.sendPrompt(page, "Everyone, stream fifty pieces a second");
  await page.waitForFunction(() => document.querySelectorAll("[data-streaming]").length >= 10);
  const busyBefore = await metrics();
  const started = Date.now();
  const streamingFps = await frames(2500);
  const busyAfter = await metrics();
  const streamingBusy = (busyAfter.TaskDuration - busyBefore.TaskDuration) / ((Date.now() - started) / 1000);
  const concurrent = await page.evaluate(() => document.querySelectorAll("[data-streaming]").length);
  await page.waitForFunction(() => !document.querySelector('[data-status="loading"]'), null, {
    timeout: 60_000,
  });

  console.log(`Streamed replies, headless Chromium, ${rounds} rounds (p50 / p95 ms):\n`);
  console.log("| Measure | p50 ms | p95 ms | p95 / floor |");
  console.log("| --- | --- | --- | --- |");
  console.log(
    `| provider's first piece → first character in the card | ${f1(percentile(ui, 50))} | ${f1(percentile(ui, 95))} | ${f1(percentile(ui, 95) / percentile(floor, 95))} |`,
  );
  console.log(
    `| the same stream, plain fetch into a bare element (floor) | ${f1(percentile(floor, 50))} | ${f1(percentile(floor, 95))} | 1.0 |`,
  );
  console.log("\n| Page | fps | main thread busy | cards streaming at the sample |");
  console.log("| --- | --- | --- | --- |");
  console.log(`| idle workspace | ${f1(idleFps)} | ${f1(idleBusy * 100)} % | 0 |`);
  console.log(
    `| every persona streaming 50 pieces/s | ${f1(streamingFps)} | ${f1(streamingBusy * 100)} % | ${concurrent} |`,
  );
} finally {
  await browser.close();
  await site.stop();
}
