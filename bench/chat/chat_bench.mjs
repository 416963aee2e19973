// The chat in headless Chromium against the real server, cloud service and
// provider fakes, signed in: pressing Send → the ten reply placeholders in
// the DOM (and the frame after), the last provider answer's arrival → its
// card filled; then a 300-turn × 10-reply conversation written straight to
// the cloud: time to open it, the frame rate while scrolling it and the
// page's memory with it open. One 60 Hz frame (16.7 ms) is the yardstick;
// the page's idle frame interval is measured beside it.
//
// BENCH_BEFORE=<a built UI folder> measures that build first, in the same
// run and the same browser, so two builds compare side by side.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const { PERSONAS, startSite } = await import(
  path.join(root, "tests/e2e/support/services.mjs")
);
const { bundleCloudClient, launchBrowser } = await import(
  path.join(root, "tests/e2e/support/browser.mjs")
);
const { writeLongConversation } = await import(
  path.join(root, "tests/e2e/support/longConversation.mjs")
);

const rounds = Number(process.env.BENCH_ROUNDS ?? 20);
const warmup = 2;
const longTurns = Number(process.env.BENCH_LONG_TURNS ?? 300);
const FRAME_MS = 1000 / 60;
// Earlier personas answer later, so one known card fills in last.
const DELAY_MS = Object.fromEntries(
  PERSONAS.map((p, i) => [p, (PERSONAS.length - i) * 40]),
);

/** The persona a chat request asks: the Gemini endpoint names it in the body, the others by path. */
function personaOf(url, body) {
  const byEndpoint = {
    openai: "chatgpt",
    copilot: "copilot",
    deepseek: "deepseek",
    claude: "claude",
    llama: "llama",
    grok: "grok",
  };
  const provider = /\/api\/([^/]+)\/chat$/.exec(new URL(url).pathname)?.[1];
  if (provider in byEndpoint) return byEndpoint[provider];
  try {
    return JSON.parse(body ?? "{}").persona ?? "";
  } catch {
    return "";
  }
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[
    Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)
  ];
};
const f1 = (n) => n.toFixed(1);
const mb = (bytes) => (bytes / 1024 / 1024).toFixed(1);

const builds = [
  ...(process.env.BENCH_BEFORE
    ? [["before", path.resolve(process.env.BENCH_BEFORE)]]
    : []),
  [process.env.BENCH_BEFORE ? "after" : "this build", path.join(root, "dist")],
];

const clientScript = await bundleCloudClient();
const browser = await launchBrowser();
const results = [];
try {
  for (const [label, staticDir] of builds)
    results.push({ label, staticDir, ...(await measureBuild(staticDir)) });
} finally {
  await browser.close();
}
report(results);

async function measureBuild(staticDir) {
  const services = await startSite({
    providers: true,
    env: { STATIC_DIR: staticDir },
  });
  const context = await browser.newContext({
    viewport: { width: 1440, height: 1000 },
  });
  try {
    return await measureSite(services, context);
  } finally {
    await context.close();
    await services.stop();
  }
}

async function measureSite(services, context) {
  await services.connect(context);
  await context.route(`${services.url}/api/*/chat`, async (route) => {
    const request = route.request();
    const persona = personaOf(request.url(), request.postData());
    await new Promise((resolve) => setTimeout(resolve, DELAY_MS[persona] ?? 0));
    await route.continue();
  });
  // When each provider answer reaches the page (its whole body read).
  await context.addInitScript((personaOfSource) => {
    const personaOf = new Function(`return (${personaOfSource})`)();
    window.__arrivals = {};
    const original = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const url = typeof input === "string" ? input : input.url;
      if (!/\/api\/[^/]+\/chat$/.test(new URL(url, location.href).pathname))
        return original(input, init);
      const persona = personaOf(
        new URL(url, location.href).href,
        typeof init?.body === "string" ? init.body : null,
      );
      const response = await original(input, init);
      const body = await response.arrayBuffer();
      window.__arrivals[persona] = performance.now();
      return new Response(body, {
        status: response.status,
        statusText: response.statusText,
        headers: response.headers,
      });
    };
  }, personaOf.toString());
  const page = await context.newPage();

  // Sign up and skip the first-run screens, as a returning member on a laptop.
  await page.goto(`${services.url}/app`);
  await page.evaluate(clientScript);
  await page.evaluate(async () => {
    const client = glimmetCloudTest.open();
    const { user } = await client.auth.signUpWithEmail(
      "bench@example.test",
      "correct horse 42",
    );
    await client.auth.updateProfile({ displayName: "Bench Member" });
    localStorage.setItem(`glimmet_den_age_verified_${user.uid}`, "true");
    localStorage.setItem(`glimmet_den_user_dob_${user.uid}`, "1990-05-17");
    localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    localStorage.setItem("glimmet_den_device_type", "laptop");
    localStorage.setItem("glimmet_den_single_mode", "false");
  });
  await page.reload();
  await page.getByLabel("Message").waitFor();

  const idleFrames = () =>
    page.evaluate(
      () =>
        new Promise((resolve) => {
          const stamps = [];
          const tick = (now) => {
            stamps.push(now);
            if (now - stamps[0] < 2000) requestAnimationFrame(tick);
            else resolve(stamps.slice(1).map((t, i) => t - stamps[i]));
          };
          requestAnimationFrame(tick);
        }),
    );

  // Main-thread time by kind (script, layout, style) spent inside `work`.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const metrics = async () =>
    Object.fromEntries(
      (await cdp.send("Performance.getMetrics")).metrics.map((m) => [
        m.name,
        m.value,
      ]),
    );
  const measured = async (work) => {
    const before = await metrics();
    const result = await work();
    const after = await metrics();
    const spent = (name) => (after[name] - before[name]) * 1000;
    return {
      ...result,
      script: spent("ScriptDuration"),
      layout: spent("LayoutDuration"),
      style: spent("RecalcStyleDuration"),
      task: spent("TaskDuration"),
    };
  };
  // The page's JavaScript heap after a full collection, and its DOM nodes.
  const memory = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const { nodes } = await cdp.send("Memory.getDOMCounters");
    return { heap: usedSize, nodes };
  };

  // Scrolls the open conversation from its top down, a fixed step every frame (at most 4 s).
  const scrollThrough = () =>
    page.evaluate(async () => {
      const section = document.querySelector('section[aria-label="Replies"]');
      let box = section.parentElement;
      while (
        box &&
        !(
          box.scrollHeight > box.clientHeight + 10 &&
          /auto|scroll/.test(getComputedStyle(box).overflowY)
        )
      )
        box = box.parentElement;
      box = box ?? document.scrollingElement;
      box.scrollTop = 0;
      await new Promise((r) => setTimeout(r, 500));
      return new Promise((resolve) => {
        const stamps = [];
        const height = box.scrollHeight;
        const tick = (now) => {
          stamps.push(now);
          box.scrollTop += 120;
          if (
            now - stamps[0] < 4000 &&
            box.scrollTop + box.clientHeight < height - 1
          )
            requestAnimationFrame(tick);
          else
            resolve({
              height,
              intervals: stamps.slice(1).map((t, i) => t - stamps[i]),
            });
        };
        requestAnimationFrame(tick);
      });
    });

  // ---- send → placeholders, last answer → its card ----
  const sends = [];
  for (let round = 0; round < warmup + rounds; round++) {
    await page.getByLabel("Message").fill(`Benchmark question ${round}?`);
    // The last turn has ended (the Stop button is Send again).
    await page.locator('button[aria-label="Send"]:enabled').waitFor();
    await page.evaluate(
      ({ count, prompt }) => {
        // The new turn: the replies drawn right after the prompt just sent.
        const turn = () => {
          const drawn = document.querySelectorAll(
            '[data-user-message], section[aria-label="Replies"]',
          );
          for (let i = drawn.length - 2; i >= 0; i -= 1)
            if (drawn[i].matches("[data-user-message]"))
              return drawn[i].textContent === prompt &&
                drawn[i + 1].matches("section")
                ? drawn[i + 1]
                : null;
          return null;
        };
        const marks = { cards: {}, longTasks: 0 };
        const longTasks = new PerformanceObserver((list) => {
          for (const task of list.getEntries())
            marks.longTasks += task.duration;
        });
        longTasks.observe({ type: "longtask" });
        window.__arrivals = {};
        window.__send = marks;
        const nextFrame = (key) =>
          requestAnimationFrame(() => (marks[key] = performance.now()));
        const look = () => {
          const section = turn();
          if (!section) return;
          const cards = section.querySelectorAll("[data-reply-card]");
          if (marks.placeholders === undefined && cards.length === count) {
            marks.placeholders = performance.now();
            nextFrame("placeholdersFrame");
          }
          for (const card of cards) {
            const persona = card.getAttribute("data-persona");
            if (
              card.getAttribute("data-status") !== "loading" &&
              marks.cards[persona] === undefined
            ) {
              const entry = { dom: performance.now() };
              marks.cards[persona] = entry;
              requestAnimationFrame(() => (entry.frame = performance.now()));
            }
          }
        };
        const observer = new MutationObserver(look);
        observer.observe(document.body, {
          childList: true,
          subtree: true,
          attributes: true,
          attributeFilter: ["data-status"],
        });
        marks.stop = () => {
          observer.disconnect();
          longTasks.disconnect();
        };
        marks.start = performance.now();
        document.querySelector('button[aria-label="Send"]').click();
      },
      { count: PERSONAS.length, prompt: `Benchmark question ${round}?` },
    );
    await page
      .waitForFunction(
        (count) =>
          Object.values(window.__send.cards).filter((c) => c.frame).length ===
            count && Object.keys(window.__arrivals).length === count,
        PERSONAS.length,
        { timeout: 30_000 },
      )
      .catch(async (error) => {
        const state = await page.evaluate(() => ({
          send: window.__send,
          arrivals: window.__arrivals,
          sections: document.querySelectorAll('section[aria-label="Replies"]')
            .length,
        }));
        throw new Error(
          `round ${round} never settled: ${JSON.stringify(state)}`,
          { cause: error },
        );
      });
    const marks = await page.evaluate(() => {
      window.__send.stop();
      const { start, placeholders, placeholdersFrame, cards, longTasks } =
        window.__send;
      const arrivals = window.__arrivals;
      const last = Object.keys(arrivals).reduce((a, b) =>
        arrivals[a] >= arrivals[b] ? a : b,
      );
      return {
        placeholders: placeholders - start,
        placeholdersFrame: placeholdersFrame - start,
        last,
        cardDom: cards[last].dom - arrivals[last],
        cardFrame: cards[last].frame - arrivals[last],
        longTasks,
        busy: Math.max(...Object.values(cards).map((c) => c.frame)) - start,
      };
    });
    if (round >= warmup) sends.push(marks);
  }
  const idle = await idleFrames();
  const shortTurns = warmup + rounds;
  const shortScroll = await measured(scrollThrough);
  const shortMemory = await memory();

  // ---- a long conversation written straight to the cloud ----
  const written = await writeLongConversation(page, clientScript, {
    turns: longTurns,
  });
  const sidebar = page.getByRole("navigation", { name: "Conversations" });
  const entry = sidebar.getByText("Long conversation");
  await entry.waitFor();
  // Opened: its last turn's ten cards are drawn (dom), and in view (inView).
  const open = await measured(() =>
    entry.evaluate((element, turns) => {
      const lastTurn = () => {
        const sections = document.querySelectorAll(
          'section[aria-label="Replies"]',
        );
        const last = sections[sections.length - 1];
        return last?.textContent.includes(`question ${turns - 1}:`) &&
          last.querySelectorAll('[data-reply-card][data-status="done"]')
            .length === 10
          ? last
          : null;
      };
      const inView = (section) => {
        let box = section.parentElement;
        while (box && !/auto|scroll/.test(getComputedStyle(box).overflowY))
          box = box.parentElement;
        const area = box.getBoundingClientRect();
        const shown = section.getBoundingClientRect();
        return shown.bottom <= area.bottom + 2 && shown.bottom > area.top;
      };
      return new Promise((resolve) => {
        const marks = {};
        const observer = new MutationObserver(() => {
          if (marks.dom === undefined && lastTurn()) {
            observer.disconnect();
            marks.dom = performance.now() - start;
          }
        });
        observer.observe(document.body, { childList: true, subtree: true });
        const watch = () => {
          const last = lastTurn();
          if (last && inView(last)) {
            marks.inView = performance.now() - start;
            resolve(marks);
          } else requestAnimationFrame(watch);
        };
        const start = performance.now();
        element.click();
        requestAnimationFrame(watch);
      });
    }, longTurns),
  );
  const longOpenMemory = await memory();

  const longScroll = await measured(scrollThrough);
  const longScrolledMemory = await memory();
  const idleAfter = await idleFrames();
  // Last, as switching it back would replay every card's entrance animation:
  // the same scroll with that animation off (the reduced-motion rule).
  await page.emulateMedia({ reducedMotion: "reduce" });
  const reducedScroll = await measured(scrollThrough);
  return {
    sends,
    frame: percentile(idle, 50),
    frameAfter: percentile(idleAfter, 50),
    shortTurns,
    shortScroll,
    longScroll,
    reducedScroll,
    written,
    open,
    memory: {
      short: shortMemory,
      longOpen: longOpenMemory,
      longScrolled: longScrolledMemory,
    },
  };
}

function report(results) {
  const head = (first) =>
    `| ${first} | ${results.map((r) => r.label).join(" | ")} | Target |\n| --- | ${results.map(() => "---").join(" | ")} | --- |`;
  const line = (name, cell, target = "") =>
    console.log(
      `| ${name} | ${results.map((r) => cell(r)).join(" | ")} | ${target} |`,
    );
  const timed = (values) => {
    const p50 = percentile(values, 50);
    return `${f1(p50)} / ${f1(percentile(values, 99))} ms (${(p50 / FRAME_MS).toFixed(2)} frames)`;
  };
  const fps = (run) =>
    run.intervals.length / (run.intervals.reduce((a, b) => a + b, 0) / 1000);
  const kinds = (run) =>
    `script ${(run.script / 1000).toFixed(2)} / layout ${(run.layout / 1000).toFixed(2)} / style ${(run.style / 1000).toFixed(2)} / tasks ${(run.task / 1000).toFixed(2)} s`;
  const frames = (run) =>
    `${f1(percentile(run.intervals, 50))} / ${f1(percentile(run.intervals, 99))} / ${f1(Math.max(...run.intervals))}`;
  const first = results[0];

  console.log("## chat — send, reply, long conversation\n");
  console.log(
    `Headless Chromium 1440×1000, real glimmet-server + cloud + provider fakes, signed in; ${rounds} sends of 10 personas after ${warmup} warm-up (fakes delayed 40–400 ms so one card fills in last: ${[...new Set(results.flatMap((r) => r.sends.map((s) => s.last)))].join(", ")}). Yardstick: one 60 Hz frame, ${f1(FRAME_MS)} ms; the page's idle frame interval in the same run: ${results.map((r) => `${r.label} ${f1(r.frame)} ms`).join(", ")}. Builds: ${results.map((r) => `${r.label} = ${r.staticDir}`).join("; ")}.\n`,
  );
  console.log(head("Send (p50 / p99, p50 in 60 Hz frames)"));
  line(
    "Send pressed → ten placeholders in the DOM",
    (r) => timed(r.sends.map((s) => s.placeholders)),
    "< 50 ms",
  );
  line("Send pressed → next frame after the placeholders", (r) =>
    timed(r.sends.map((s) => s.placeholdersFrame)),
  );
  line(
    "last provider answer read → its card filled in the DOM",
    (r) => timed(r.sends.map((s) => s.cardDom)),
    "< 16 ms",
  );
  line("last provider answer read → next frame after the card", (r) =>
    timed(r.sends.map((s) => s.cardFrame)),
  );
  line(
    "long tasks (> 50 ms) during a send, share of Send → last card drawn, p50",
    (r) =>
      `${(
        100 *
        percentile(
          r.sends.map((s) => s.longTasks / s.busy),
          50,
        )
      ).toFixed(0)} %`,
  );

  console.log(
    `\nLong conversation: ${longTurns} turns × 10 replies (${first.written.count} documents written through /cloud/v1/documents/commit as the member; a raw query reads back ${first.written.read}); the short one is the ${first.shortTurns}-turn conversation of the sends.\n`,
  );
  console.log(head("Long conversation"));
  line(
    `raw query of its ${first.written.read} messages in the page (baseline)`,
    (r) => `${f1(r.written.rawQuery)} ms`,
  );
  line(
    "open: sidebar click → its last turn's ten cards in the DOM",
    (r) =>
      `${f1(r.open.dom)} ms (${(r.open.dom / FRAME_MS).toFixed(0)} frames, ${(r.open.dom / r.written.rawQuery).toFixed(1)} × raw query)`,
    "< 500 ms",
  );
  line(
    "open: sidebar click → its last turn in view",
    (r) =>
      `${f1(r.open.inView)} ms (${(r.open.inView / FRAME_MS).toFixed(0)} frames)`,
  );
  line("open: main thread", (r) => kinds(r.open));
  line(
    `scrolling the short conversation, 120 px per frame`,
    (r) =>
      `${f1(fps(r.shortScroll))} fps over ${Math.round(r.shortScroll.height)} px`,
  );
  line(
    `scrolling the ${longTurns}-turn conversation, 120 px per frame`,
    (r) =>
      `${f1(fps(r.longScroll))} fps over ${Math.round(r.longScroll.height)} px (${(fps(r.longScroll) / 60).toFixed(2)} × 60 fps)`,
    "≥ 55 fps",
  );
  line("the same: main thread", (r) => kinds(r.longScroll));
  line(
    "the same: frame interval p50 / p99 / max",
    (r) => `${frames(r.longScroll)} ms`,
  );
  line(
    "the same with reduced motion (no card entrance animation)",
    (r) => `${f1(fps(r.reducedScroll))} fps`,
  );
  line("idle frame interval with it open", (r) => `${f1(r.frameAfter)} ms`);
  line(
    "JS heap after GC: short conversation open",
    (r) => `${mb(r.memory.short.heap)} MB, ${r.memory.short.nodes} DOM nodes`,
  );
  line(
    `JS heap after GC: ${longTurns}-turn conversation open`,
    (r) =>
      `${mb(r.memory.longOpen.heap)} MB (${(r.memory.longOpen.heap / r.memory.short.heap).toFixed(2)} × short), ${r.memory.longOpen.nodes} DOM nodes`,
    "< 2 × short",
  );
  line(
    `JS heap after GC: ${longTurns}-turn conversation after the scroll`,
    (r) =>
      `${mb(r.memory.longScrolled.heap)} MB (${(r.memory.longScrolled.heap / r.memory.short.heap).toFixed(2)} × short), ${r.memory.longScrolled.nodes} DOM nodes`,
  );
}
