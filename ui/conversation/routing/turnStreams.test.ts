// @vitest-environment node
// The personas of one turn streamed on one request through the real API
// service: every one streams at once, each keeps its own failures (the
// stand-in before the first piece, the text after it), Stop ends them all,
// and a persona that asks nothing never holds the others back.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { PERSONA_ORDER, type PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings } from "../prompt/personaSettings.ts";
import { readStoredReply } from "../reply/storedReply.ts";
import { generatePersonaResponse } from "./generatePersonaResponse.ts";
import {
  liveApiFetch,
  PERSONA_FAKE,
  providerControl,
} from "./live/providerControl.ts";
import { startLiveServices, type LiveServices } from "./live/liveServices.mjs";
import type { ReplyStreamObserver } from "./replyStream.ts";
import type { ApiFetch } from "./routingTypes.ts";
import {
  createTurnStreams,
  TURN_STREAMS_ENDPOINT,
  type TurnStreams,
} from "./turnStreams.ts";

let live: LiveServices;
let control: ReturnType<typeof providerControl>;
let apiFetch: ApiFetch;
/** The paths this test's requests went to, in order. */
let asked: string[] = [];

beforeAll(async () => {
  live = await startLiveServices();
  control = providerControl(live.controlUrl);
  const service = liveApiFetch(live);
  apiFetch = (path, init) => {
    asked.push(path);
    return service(path, init);
  };
}, 30_000);

afterAll(async () => {
  await live?.stop();
});

const settings: TurnSettings = {
  responseLength: "medium",
  emojiUsage: "some",
  tone: "professional",
  scaryMode: false,
  requestId: "GD-5150",
};

interface Card {
  readonly pieces: string[];
  readonly broken: string[];
  /** Resolves with this persona's first piece. */
  readonly first: Promise<void>;
  readonly reply: Promise<string>;
}

/** Asks each persona on the turn's one request, as a send does. */
function turn(
  personas: readonly PersonaKey[],
  streams: TurnStreams,
  signal?: AbortSignal,
): Record<string, Card> {
  const cards: Record<string, Card> = {};
  for (const persona of personas) {
    const pieces: string[] = [];
    const broken: string[] = [];
    let firstPiece!: () => void;
    const first = new Promise<void>((resolve) => (firstPiece = resolve));
    const stream: ReplyStreamObserver = {
      delta: (text) => {
        pieces.push(text);
        firstPiece();
      },
      broken: (reason) => broken.push(reason),
      turn: streams.seat(),
      ...(signal ? { signal } : {}),
    };
    const reply = generatePersonaResponse(
      persona,
      "Hi",
      [],
      settings,
      false,
      null,
      "live-user@example.test",
      null,
      { apiFetch, stream },
    );
    cards[persona] = { pieces, broken, first, reply };
  }
  return cards;
}

const TEXTS = ["Grüße ", "aus ", "dem 🙂 ", "Stream"];
const FAKES = [...new Set(Object.values(PERSONA_FAKE))];

describe("a turn's personas on one stream", { timeout: 30_000 }, () => {
  it("all ten stream at once on one request, each reply whole", async () => {
    // Every fake holds its replies' ends: one persona after another would
    // never see all ten start.
    for (const persona of PERSONA_ORDER)
      await control.stream(PERSONA_FAKE[persona], { texts: TEXTS, hold: true });
    asked = [];
    const cards = turn(PERSONA_ORDER, createTurnStreams(PERSONA_ORDER.length));
    await Promise.all(Object.values(cards).map((card) => card.first));
    for (const name of FAKES) await control.release(name);
    for (const persona of PERSONA_ORDER) {
      const card = cards[persona]!;
      expect(await card.reply).toBe(TEXTS.join(""));
      expect(card.pieces.join("")).toBe(TEXTS.join(""));
      expect(card.broken).toEqual([]);
    }
    expect(asked).toEqual([TURN_STREAMS_ENDPOINT]);
  });

  it("each persona keeps its own failure: the stand-in before the first piece, the text after it", async () => {
    await control.script("openai", 429, {
      error: { message: "Rate limit", type: "requests", code: "rate_limit" },
    });
    await control.stream("anthropic", {
      texts: ["Half ", "a reply"],
      error: { type: "overloaded_error", message: "Overloaded" },
    });
    await control.stream("deepseek", { texts: TEXTS, cut: 5 });
    asked = [];
    const cards = turn(["chatgpt", "claude", "deepseek"], createTurnStreams(3));
    const refused = cards.chatgpt!;
    const shown = readStoredReply(await refused.reply, false);
    expect(shown.markdown).toBe("Hello from Gemini");
    expect(JSON.parse(await refused.reply).errorMessage).toContain(
      "Billing quota exceeded",
    );
    expect(refused.pieces).toEqual([]);
    expect(await cards.claude!.reply).toBe("Half a reply");
    expect(cards.claude!.broken).toEqual(["Overloaded"]);
    expect(await cards.deepseek!.reply).toBe(TEXTS.join(""));
    // The stand-in is a whole request of its own.
    expect(asked).toEqual([TURN_STREAMS_ENDPOINT, "/api/gemini/chat"]);
  });

  it("Stop ends every persona's stream at once, and no stand-in is asked", async () => {
    const before = (await control.requests("gemini")).length;
    await control.stream("deepseek", { texts: ["Never ", "done"], hold: true });
    await control.stream("xai", { texts: ["Nor ", "this"], hold: true });
    const stop = new AbortController();
    const cards = turn(["deepseek", "grok"], createTurnStreams(2), stop.signal);
    await Promise.all([cards.deepseek!.first, cards.grok!.first]);
    stop.abort();
    expect(await cards.deepseek!.reply).toBe("");
    expect(await cards.grok!.reply).toBe("");
    expect(cards.grok!.pieces[0]).toBe("Nor ");
    expect((await control.requests("gemini")).length).toBe(before);
    await control.release("deepseek");
    await control.release("xai");
  });

  it("a persona that asks nothing holds the others back only a moment", async () => {
    await control.stream("deepseek", { texts: TEXTS });
    await control.stream("xai", { texts: TEXTS });
    // One of three never asks: the other two go together once the moment passes.
    asked = [];
    const waited = createTurnStreams(3, 20);
    const cards = turn(["deepseek", "grok"], waited);
    expect(await cards.deepseek!.reply).toBe(TEXTS.join(""));
    expect(await cards.grok!.reply).toBe(TEXTS.join(""));
    expect(asked).toEqual([TURN_STREAMS_ENDPOINT]);

    // One of two passes at once: the other goes alone, on its own endpoint.
    await control.stream("deepseek", { texts: TEXTS });
    asked = [];
    const passed = createTurnStreams(2);
    passed.seat().pass();
    const alone = turn(["deepseek"], passed);
    expect(await alone.deepseek!.reply).toBe(TEXTS.join(""));
    expect(alone.deepseek!.pieces.join("")).toBe(TEXTS.join(""));
    expect(asked).toEqual(["/api/deepseek/chat"]);
  });
});
