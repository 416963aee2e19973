// The benchmark's page: the real conversation view with the real tool-card
// seam, and twenty real world clocks on one ticker, driven from the
// benchmark script through window.glimmetToolsBench.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { PERSONA_ORDER } from "../../ui/conversation/personas/personaTable.ts";
import { ConversationMessages } from "../../ui/conversation/view/ConversationMessages.tsx";
import type { ShownMessage } from "../../ui/conversation/view/viewTypes.ts";
import type { ViewSeams } from "../../ui/conversation/view/seams.ts";
import { CARD_BODIES } from "../../ui/tools/cardBodies.ts";
import { createToolCards } from "../../ui/tools/toolCards.tsx";
import {
  createTicker,
  TickerContext,
  type TickerClock,
} from "../../ui/tools/worldClock/ticker.ts";

// Nine of the ten personas answer each ordinary turn.
const PERSONAS = PERSONA_ORDER.slice(0, 9);
const CARD_PROMPTS = [
  "calc 2+2*3",
  "time tokyo",
  "calc x^2 - 5x + 6 = 0",
  "time la",
  "sqrt 20",
];

/** 200 messages: 20 card turns (prompt + card message) and 16 turns of nine replies. */
function conversation(): ShownMessage[] {
  const list: ShownMessage[] = [];
  let id = 0;
  for (let turn = 0; turn < 36; turn += 1) {
    const card =
      turn % 9 < 5 &&
      list.filter((m) => m.content === "[SMART_CARD]").length < 20;
    const prompt = card
      ? `${CARD_PROMPTS[turn % CARD_PROMPTS.length]} ${turn}`.replace(
          / \d+$/,
          (n) => (turn % 2 ? n : ""),
        )
      : `Tell me something interesting about topic ${turn}.`;
    list.push({ id: `m${id++}`, role: "user", content: prompt });
    if (card) {
      list.push({
        id: `m${id++}`,
        role: "ai",
        persona: "flash",
        content: "[SMART_CARD]",
        status: "done",
      });
    } else {
      for (const persona of PERSONAS)
        list.push({
          id: `m${id++}`,
          role: "ai",
          persona,
          content: `**${persona}** answers turn ${turn}: a short paragraph with *some* markdown.`,
          status: "done",
        });
    }
  }
  return list;
}

let root: Root | null = null;
const host = () => document.getElementById("root")!;
const noop = () => undefined;

function drawConversation(
  messages: ShownMessage[],
  seams: ViewSeams | undefined,
) {
  flushSync(() =>
    root!.render(
      <ConversationMessages
        messages={messages}
        language="en"
        administrator={false}
        typing={false}
        onRetry={noop}
        onOpenSettings={noop}
        onAskArmy={noop}
        seams={seams}
      />,
    ),
  );
}

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
const p95 = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)]!;
const settle = () => new Promise((resolve) => setTimeout(resolve, 50));

/**
 * Re-render cost of the 200-message conversation when one reply changes
 * (what a reply arriving does), `rounds` times. `mode`: "cards" draws the
 * conversation with the tool-card seam as the workspace does; "fresh" makes
 * a new seam every render (no remembered detections or panels); "none"
 * draws it with no seam at all.
 */
async function rerender(mode: "cards" | "fresh" | "none", rounds: number) {
  root?.unmount();
  root = createRoot(host());
  let messages = conversation();
  const log = noop;
  const shared = createToolCards({ log });
  const seams = (): ViewSeams | undefined =>
    mode === "none"
      ? undefined
      : { cards: (mode === "fresh" ? createToolCards({ log }) : shared).view };
  drawConversation(messages, seams());
  // Until every card's body has loaded and drawn, as in a conversation that was open.
  const bodies = () =>
    document.querySelectorAll('[data-calc-result], [data-clock-box="local"]')
      .length;
  const expected = mode === "none" ? 0 : 20;
  for (let i = 0; i < 100 && bodies() < expected; i += 1) await settle();
  const cards = document.querySelectorAll("[data-smart-card]").length;
  const replyCards = document.querySelectorAll("[data-reply-card]").length;
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const at = messages.findIndex(
      (m) => m.role === "ai" && m.content !== "[SMART_CARD]",
    );
    messages = messages.map((m, i) =>
      i === at ? { ...m, content: `${m.content} ${round}` } : m,
    );
    const started = performance.now();
    drawConversation(messages, seams());
    times.push(performance.now() - started);
    await settle();
  }
  return {
    mode,
    messages: messages.length,
    cards,
    replyCards,
    median: median(times),
    p95: p95(times),
  };
}

/** One tick of the shared ticker with `clocks` world clocks on screen, `rounds` times. */
async function tick(clocks: number, rounds: number) {
  root?.unmount();
  root = createRoot(host());
  let now = Date.UTC(2026, 0, 5, 12, 0, 0);
  let pending: (() => void) | null = null;
  const clock: TickerClock = {
    now: () => now,
    setTimeout: (run) => {
      pending = run;
      return run;
    },
    clearTimeout: () => {
      pending = null;
    },
  };
  const ticker = createTicker(clock);
  const Clock = CARD_BODIES.Time!;
  const prompts = [
    "time tokyo",
    "time la",
    "time in india",
    "time",
    "time sydney",
  ];
  flushSync(() =>
    root!.render(
      <TickerContext.Provider value={ticker}>
        {Array.from({ length: clocks }, (_, i) => (
          <Clock key={i} prompt={prompts[i % prompts.length]!} language="en" />
        ))}
      </TickerContext.Provider>,
    ),
  );
  for (
    let i = 0;
    i < 40 && document.querySelectorAll("[data-clock-box]").length < clocks * 2;
    i += 1
  )
    await settle();
  const shown = document.querySelectorAll('[data-clock-box="remote"]').length;
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    now += 1000;
    const run = pending as (() => void) | null;
    if (!run) throw new Error("the ticker has no timer");
    const started = performance.now();
    flushSync(run);
    times.push(performance.now() - started);
    await settle();
  }
  return {
    clocks: shown,
    listeners: ticker.size(),
    median: median(times),
    p95: p95(times),
  };
}

(window as unknown as { glimmetToolsBench: unknown }).glimmetToolsBench = {
  rerender,
  tick,
};
