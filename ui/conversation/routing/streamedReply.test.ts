// @vitest-environment node
// Persona turns streamed through the real API service from the loopback
// provider fakes: every persona's reply arrives in pieces and whole; a
// failure before the first piece still takes the stand-in; one after it
// keeps the text and says why; Stop ends the turn without a stand-in.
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
import type { RoutingDeps } from "./routingTypes.ts";

let live: LiveServices;
let control: ReturnType<typeof providerControl>;
let apiFetch: RoutingDeps["apiFetch"];

beforeAll(async () => {
  live = await startLiveServices();
  control = providerControl(live.controlUrl);
  apiFetch = liveApiFetch(live);
}, 30_000);

afterAll(async () => {
  await live?.stop();
});

const settings: TurnSettings = {
  responseLength: "medium",
  emojiUsage: "some",
  tone: "professional",
  scaryMode: false,
  requestId: "GD-4321",
};

function listening(signal?: AbortSignal) {
  const pieces: string[] = [];
  const broken: string[] = [];
  const stream: ReplyStreamObserver = {
    delta: (text) => pieces.push(text),
    broken: (reason) => broken.push(reason),
    ...(signal ? { signal } : {}),
  };
  return { pieces, broken, stream };
}

const ask = (persona: PersonaKey, stream: ReplyStreamObserver) =>
  generatePersonaResponse(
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

// Multi-byte characters, so the fake's cuts fall inside them.
const TEXTS = ["Grüße ", "aus ", "dem 🙂 ", "Stream"];

describe("streamed persona replies", { timeout: 30_000 }, () => {
  it.each(PERSONA_ORDER)(
    "%s: the reply arrives in pieces, then whole",
    async (persona) => {
      await control.stream(PERSONA_FAKE[persona], { texts: TEXTS, cut: 5 });
      const { pieces, broken, stream } = listening();
      const reply = await ask(persona, stream);
      expect(reply).toBe(TEXTS.join(""));
      expect(pieces.join("")).toBe(reply);
      expect(pieces.length).toBeGreaterThan(1);
      expect(broken).toEqual([]);
    },
  );

  it("a failure before the first piece takes the stand-in, as a whole reply would", async () => {
    await control.script("openai", 429, {
      error: { message: "Rate limit", type: "requests", code: "rate_limit" },
    });
    const { pieces, broken, stream } = listening();
    const reply = await ask("chatgpt", stream);
    const shown = readStoredReply(reply, false);
    // The stand-in is asked as today, for a whole reply.
    expect(shown.markdown).toBe("Hello from Gemini");
    expect(JSON.parse(reply).errorMessage).toContain("Billing quota exceeded");
    expect(pieces).toEqual([]);
    expect(broken).toEqual([]);
  });

  it("a failure midway keeps the text and says why; no stand-in is asked", async () => {
    const before = (await control.requests("gemini")).length;
    await control.stream("anthropic", {
      texts: ["Half ", "a reply"],
      error: { type: "overloaded_error", message: "Overloaded" },
    });
    const { pieces, broken, stream } = listening();
    const reply = await ask("claude", stream);
    expect(reply).toBe("Half a reply");
    expect(pieces.join("")).toBe("Half a reply");
    expect(broken).toEqual(["Overloaded"]);
    expect((await control.requests("gemini")).length).toBe(before);
  });

  it("Stop ends a held stream at once, and no stand-in is asked", async () => {
    const before = (await control.requests("gemini")).length;
    await control.stream("deepseek", {
      texts: ["Never ", "finished"],
      hold: true,
    });
    const stop = new AbortController();
    const { pieces, stream } = listening(stop.signal);
    const first = new Promise<void>((resolve) => {
      const delta = stream.delta;
      stream.delta = (text) => {
        delta(text);
        resolve();
      };
    });
    const replying = ask("deepseek", stream);
    await first;
    stop.abort();
    expect(await replying).toBe("");
    expect(pieces[0]).toBe("Never ");
    expect((await control.requests("gemini")).length).toBe(before);
    await control.release("deepseek");
  });
});
