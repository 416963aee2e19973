// The chat in headless Chromium against the real server, cloud service and
// provider fakes, signed in: pressing Send → the ten reply placeholders in
// the DOM (and the frame after), the last provider answer's arrival → its
// card filled; then a 300-turn × 10-reply conversation written straight to
// the cloud: time to open it and the frame rate while scrolling it. The
// page's idle frame interval, measured in the same run, is the yardstick.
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

const rounds = Number(process.env.BENCH_ROUNDS ?? 20);
const warmup = 2;
const longTurns = Number(process.env.BENCH_LONG_TURNS ?? 300);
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

const clientScript = await bundleCloudClient();

const services = await startSite({ providers: true });
const browser = await launchBrowser();
const failures = [];
try {
  const context = await browser.newContext({
    viewport: { width: 1440, height: 1000 },
  });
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
  await page.addScriptTag({ content: clientScript });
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
    await page.evaluate((count) => {
      const replies = () =>
        document.querySelectorAll('section[aria-label="Replies"]');
      const before = replies().length;
      const marks = { cards: {}, longTasks: 0 };
      const longTasks = new PerformanceObserver((list) => {
        for (const task of list.getEntries()) marks.longTasks += task.duration;
      });
      longTasks.observe({ type: "longtask" });
      window.__arrivals = {};
      window.__send = marks;
      const nextFrame = (key) =>
        requestAnimationFrame(() => (marks[key] = performance.now()));
      const look = () => {
        const section = replies()[before];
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
    }, PERSONAS.length);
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
  const frame = percentile(idle, 50);
  const shortTurns = warmup + rounds;
  const shortScroll = await measured(scrollThrough);

  // ---- a long conversation written straight to the cloud ----
  await page.addScriptTag({ content: clientScript });
  const written = await page.evaluate(async (turns) => {
    const client = glimmetCloudTest.open();
    const uid = await new Promise((resolve) =>
      client.auth.onUserChanged((user) => user && resolve(user.uid)),
    );
    const token = await client.auth.getIdToken();
    const personas = [
      "flash",
      "pro",
      "thinking",
      "chatgpt",
      "copilot",
      "deepseek",
      "claude",
      "llama",
      "grok",
      "random",
    ];
    const base = Math.floor(Date.now() / 1000) - turns * 60;
    const at = (second, n) => ({ seconds: second, nanoseconds: n * 1_000_000 });
    const reply = (turn, persona) =>
      `**${persona}** on question ${turn}: a reply of a few lines, with a list.\n\n` +
      `- first point about the topic\n- second point, a little longer than the first\n` +
      `- third point\n\nAnd a closing sentence to make it read like a real answer.`;
    const chat = "long-conversation";
    const writes = [
      {
        op: "set",
        path: `chats/${chat}`,
        data: {
          userId: uid,
          title: "Long conversation",
          createdAt: at(base, 0),
          updatedAt: at(base + turns * 60, 0),
        },
      },
    ];
    for (let turn = 0; turn < turns; turn++) {
      const requestId = `long-${turn}`;
      const second = base + turn * 60;
      writes.push({
        op: "set",
        path: `chats/${chat}/messages/t${String(turn).padStart(4, "0")}-user`,
        data: {
          role: "user",
          content: `Question number ${turn}: how does this work?`,
          timestamp: at(second, 0),
          requestId,
        },
      });
      personas.forEach((persona, i) =>
        writes.push({
          op: "set",
          path: `chats/${chat}/messages/t${String(turn).padStart(4, "0")}-${persona}`,
          data: {
            role: "ai",
            persona,
            content: reply(turn, persona),
            status: "done",
            timestamp: at(second, i + 1),
            requestId,
          },
        }),
      );
    }
    for (let i = 0; i < writes.length; i += 500) {
      const response = await fetch(
        `${location.origin}/cloud/v1/documents/commit`,
        {
          method: "POST",
          headers: {
            "Content-Type": "application/json",
            Authorization: `Bearer ${token}`,
          },
          body: JSON.stringify({ writes: writes.slice(i, i + 500) }),
        },
      );
      if (!response.ok) throw new Error(await response.text());
    }
    // Baseline for opening it: one raw query of the whole conversation, answer parsed.
    const queryStart = performance.now();
    const answer = await fetch(`${location.origin}/cloud/v1/documents/query`, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Authorization: `Bearer ${token}`,
      },
      body: JSON.stringify({
        collection: `chats/${chat}/messages`,
        orderBy: [{ field: "timestamp", direction: "asc" }],
      }),
    }).then((response) => response.json());
    const rawQuery = performance.now() - queryStart;
    await client.close();
    return { count: writes.length, read: answer.documents.length, rawQuery };
  }, longTurns);
  const sidebar = page.getByRole("navigation", { name: "Conversations" });
  const entry = sidebar.getByText("Long conversation");
  await entry.waitFor();
  const open = await measured(() =>
    entry.evaluate((element, turns) => {
      const replies = () =>
        document.querySelectorAll('section[aria-label="Replies"]');
      return new Promise((resolve) => {
        const marks = {};
        const look = () => {
          const sections = replies();
          if (
            sections.length === turns &&
            sections[turns - 1].querySelectorAll(
              '[data-reply-card][data-status="done"]',
            ).length === 10
          ) {
            observer.disconnect();
            marks.dom = performance.now() - start;
            requestAnimationFrame(() => {
              marks.frame = performance.now() - start;
              resolve(marks);
            });
          }
        };
        const observer = new MutationObserver(look);
        observer.observe(document.body, { childList: true, subtree: true });
        const start = performance.now();
        element.click();
      });
    }, longTurns),
  );

  const longScroll = await measured(scrollThrough);
  const idleAfter = await idleFrames();
  const frameAfter = percentile(idleAfter, 50);
  // Last, as switching it back would replay every card's entrance animation:
  // the same scroll with that animation off (the reduced-motion rule).
  await page.emulateMedia({ reducedMotion: "reduce" });
  const reducedScroll = await measured(scrollThrough);

  // ---- report ----
  const row = (name, values, target, yardstick = frame) => {
    const p50 = percentile(values, 50);
    return `| ${name} | ${f1(p50)} | ${f1(percentile(values, 99))} | ${(p50 / yardstick).toFixed(2)} | ${target} |`;
  };
  const lastPersonas = [...new Set(sends.map((s) => s.last))].join(", ");
  console.log("## chat — send, reply, long conversation\n");
  console.log(
    `Headless Chromium 1440×1000, real glimmet-server + cloud + provider fakes, signed in; ${rounds} sends of 10 personas after ${warmup} warm-up (fakes delayed 40–400 ms so one card fills in last: ${lastPersonas}). Yardstick: the page's idle frame interval, median ${f1(frame)} ms (${f1(1000 / frame)} fps) measured in the same run.\n`,
  );
  console.log("| Measure | p50 ms | p99 ms | p50 / idle frame | Target |");
  console.log("| --- | --- | --- | --- | --- |");
  console.log(
    row(
      "Send pressed → ten placeholders in the DOM",
      sends.map((s) => s.placeholders),
      "< 50 ms",
    ),
  );
  console.log(
    row(
      "Send pressed → next frame after the placeholders",
      sends.map((s) => s.placeholdersFrame),
      "< 50 ms",
    ),
  );
  console.log(
    row(
      "last provider answer read → its card filled in the DOM",
      sends.map((s) => s.cardDom),
      "< 16 ms",
    ),
  );
  console.log(
    row(
      "last provider answer read → next frame after the card",
      sends.map((s) => s.cardFrame),
      "< 16 ms",
    ),
  );
  const busy = sends.map((s) => s.longTasks / s.busy);
  console.log(
    `\nMain thread during a send (Send → last card drawn, p50 ${f1(
      percentile(
        sends.map((s) => s.busy),
        50,
      ),
    )} ms): long tasks (> 50 ms) take ${(100 * percentile(busy, 50)).toFixed(0)} % of it at p50.`,
  );
  console.log(
    `\nLong conversation: ${longTurns} turns × 10 replies (${written.count} documents written through /cloud/v1/documents/commit as the member; a raw query reads back ${written.read}).\n`,
  );
  const fps = (run) =>
    run.intervals.length / (run.intervals.reduce((a, b) => a + b, 0) / 1000);
  const kinds = (run) =>
    `${(run.script / 1000).toFixed(2)} / ${(run.layout / 1000).toFixed(2)} / ${(run.style / 1000).toFixed(2)} / ${(run.task / 1000).toFixed(2)} s`;
  const frames = (run) =>
    `${f1(percentile(run.intervals, 50))} / ${f1(percentile(run.intervals, 99))} / ${f1(Math.max(...run.intervals))}`;
  console.log(
    "| Measure | value | ratio | main thread script / layout / style / all tasks |",
  );
  console.log("| --- | --- | --- | --- |");
  console.log(
    `| raw query of its ${written.read} messages in the page (baseline) | ${f1(written.rawQuery)} ms | 1.00 | |`,
  );
  console.log(
    `| open (sidebar click → all ${longTurns} turns in the DOM) | ${f1(open.dom)} ms | ${(open.dom / written.rawQuery).toFixed(1)} × raw query | ${kinds(open)} |`,
  );
  console.log(
    `| open → next frame | ${f1(open.frame)} ms | ${(open.frame / frame).toFixed(0)} idle frames | |`,
  );
  console.log(
    `| scrolling the ${shortTurns}-turn conversation (baseline), 120 px per frame over ${Math.round(shortScroll.height)} px | ${f1(fps(shortScroll))} fps | 1.00 | ${kinds(shortScroll)} |`,
  );
  console.log(
    `| scrolling the ${longTurns}-turn conversation, 120 px per frame over ${Math.round(longScroll.height)} px | ${f1(fps(longScroll))} fps | ${(fps(longScroll) / fps(shortScroll)).toFixed(2)} | ${kinds(longScroll)} |`,
  );
  console.log(
    `| the same with reduced motion (no card entrance animation) | ${f1(fps(reducedScroll))} fps | ${(fps(reducedScroll) / fps(shortScroll)).toFixed(2)} | ${kinds(reducedScroll)} |`,
  );
  console.log(
    `| frame interval p50 / p99 / max, ${shortTurns} turns → ${longTurns} turns | ${frames(shortScroll)} → ${frames(longScroll)} ms | | |`,
  );
  console.log(
    `| idle frame interval with it open | ${f1(frameAfter)} ms | ${(frameAfter / frame).toFixed(2)} × before | |`,
  );
  if (failures.length) {
    console.log(`\n**Failures:** ${failures.join("; ")}`);
    process.exitCode = 1;
  }
} finally {
  await browser.close();
  await services.stop();
}
