// @vitest-environment node
// Persona turns through the real API service to the loopback provider fakes:
// each request must arrive in its provider's own wire format, and every
// failure must come back as a fallback envelope answered by the fake Gemini.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  authorizedApiFetchWith,
  type IdentityTokenSource,
} from "../../foundation/api/apiUrl.ts";
import type { PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings } from "../prompt/personaSettings.ts";
import { buildSystemInstruction } from "../prompt/systemInstruction.ts";
import { diagnose } from "../reply/failureDiagnostics.ts";
import { readStoredReply } from "../reply/storedReply.ts";
import { TRUNCATION_MARKER } from "./fallbackEnvelope.ts";
import { extraInstruction, IMAGE_INSTRUCTION } from "./fallbackTexts.ts";
import {
  generatePersonaResponse,
  MALWARE_REPLY,
} from "./generatePersonaResponse.ts";
import {
  headerOf,
  providerControl,
  type FakeName,
  type RecordedRequest,
} from "./live/providerControl.ts";
import { startLiveServices, type LiveServices } from "./live/liveServices.mjs";
import type { HistoryTurn, Media, RoutingDeps } from "./routingTypes.ts";

let live: LiveServices;
let control: ReturnType<typeof providerControl>;
let deps: RoutingDeps;
const traceLines: string[] = [];

/** The signed-in account's token source, as the account service would hand it over. */
const signedIn = (token: string): IdentityTokenSource => ({
  currentUser: () => ({ getIdToken: async () => token }),
});

const depsFor = (identity: IdentityTokenSource): RoutingDeps => ({
  apiFetch: (path, init) =>
    authorizedApiFetchWith(path, init, {
      identity,
      apiUrl: (p) => live.apiOrigin + p,
    }),
  log: (line) => traceLines.push(line),
});

beforeAll(async () => {
  live = await startLiveServices();
  control = providerControl(live.controlUrl);
  deps = depsFor(signedIn(live.token));
}, 30_000);

afterAll(async () => {
  await live?.stop();
});

const history: HistoryTurn[] = [
  { role: "user", parts: [{ text: "Hi" }] },
  { role: "model", parts: [{ text: "Hello there" }] },
];
const settings: TurnSettings = {
  responseLength: "medium",
  emojiUsage: "some",
  tone: "professional",
  scaryMode: false,
  requestId: "GD-1234",
};
const PARIS = { lat: 48.8566, lng: 2.3522 };
const IMAGE: Media = {
  type: "image",
  mimeType: "image/png",
  base64: "iVBORw0KGgo=",
  fileName: "dot.png",
};

/** Runs `turn` and returns what each named fake was asked meanwhile. */
async function asked<T>(
  names: readonly FakeName[],
  turn: () => Promise<T>,
): Promise<[T, Record<string, RecordedRequest[]>]> {
  const before = await Promise.all(names.map((n) => control.requests(n)));
  const result = await turn();
  const after = await Promise.all(names.map((n) => control.requests(n)));
  const fresh = Object.fromEntries(
    names.map((n, i) => [n, after[i]!.slice(before[i]!.length)]),
  );
  return [result, fresh];
}

const ALL_FAKES: FakeName[] = [
  "gemini",
  "openai",
  "deepseek",
  "anthropic",
  "groq",
  "xai",
];

const respond = (
  persona: PersonaKey,
  prompt: string,
  options: {
    search?: boolean;
    media?: Media;
    settings?: TurnSettings;
    deps?: RoutingDeps;
  } = {},
) =>
  generatePersonaResponse(
    persona,
    prompt,
    history,
    options.settings ?? settings,
    options.search ?? false,
    options.search ? PARIS : null,
    "live-user@example.test",
    options.media ?? null,
    options.deps ?? deps,
  );

/** The messages a chat-completions provider receives from the UI's message list. */
const chatMessages = (persona: PersonaKey, prompt: unknown) => [
  { role: "system", content: buildSystemInstruction(persona, settings) },
  { role: "user", content: "Hi" },
  { role: "assistant", content: "Hello there" },
  { role: "user", content: prompt },
];

function geminiWire(
  persona: PersonaKey,
  userParts: unknown[],
  generationConfig: Record<string, unknown>,
  search: boolean,
) {
  return {
    contents: [...history, { role: "user", parts: userParts }],
    systemInstruction: {
      parts: [
        {
          text: buildSystemInstruction(persona, {
            ...settings,
            searchEnabled: search,
            userLocation: search ? PARIS : null,
          }),
        },
      ],
    },
    ...(search ? { tools: [{ google_search: {} }] } : {}),
    generationConfig,
  };
}

describe("each persona's request reaches its provider in the provider's format", () => {
  const geminiCases: [PersonaKey, string, Record<string, unknown>][] = [
    ["flash", "gemini-3.5-flash", { temperature: 1 }],
    ["pro", "gemini-3.1-pro-preview", { temperature: 0.7 }],
    [
      "thinking",
      "gemini-3.1-pro-preview",
      { temperature: 0.7, thinkingConfig: { thinkingLevel: "HIGH" } },
    ],
    ["random", "gemini-3.5-flash", { temperature: 1 }],
  ];

  it.each(geminiCases)(
    "%s: generateContent of %s with search grounding",
    async (persona, model, generationConfig) => {
      const [reply, seen] = await asked(ALL_FAKES, () =>
        respond(persona, "Where is a park?", { search: true }),
      );
      expect(reply).toBe("Hello from Gemini");
      expect(seen.gemini).toHaveLength(1);
      const request = seen.gemini![0]!;
      expect(request.path).toBe(`/v1beta/models/${model}:generateContent`);
      expect(headerOf(request, "x-goog-api-key")).toBe("fake-gemini-key-0001");
      expect(request.body).toEqual(
        geminiWire(
          persona,
          [{ text: "Where is a park?" }],
          generationConfig,
          true,
        ),
      );
      for (const other of ALL_FAKES.filter((n) => n !== "gemini"))
        expect(seen[other]).toEqual([]);
    },
  );

  const chatCases: [PersonaKey, FakeName, string, string, string][] = [
    [
      "chatgpt",
      "openai",
      "/v1/chat/completions",
      "gpt-4o-mini",
      "fake-openai-key",
    ],
    [
      "copilot",
      "openai",
      "/v1/chat/completions",
      "gpt-4o-mini",
      "fake-openai-key",
    ],
    [
      "deepseek",
      "deepseek",
      "/chat/completions",
      "deepseek-chat",
      "fake-deepseek-key",
    ],
    [
      "llama",
      "groq",
      "/openai/v1/chat/completions",
      "llama-3.3-70b-versatile",
      "fake-groq-key",
    ],
    ["grok", "xai", "/v1/chat/completions", "grok-3", "fake-xai-key"],
  ];

  it.each(chatCases)(
    "%s: chat completion at the %s fake",
    async (persona, fake, path, model, key) => {
      // The search flag never reaches these routes.
      const [reply, seen] = await asked(ALL_FAKES, () =>
        respond(persona, "Where is a park?", { search: true }),
      );
      expect(reply).toBe(`Reply from ${model}`);
      expect(seen[fake]).toHaveLength(1);
      const request = seen[fake]![0]!;
      expect(request.path).toBe(path);
      expect(headerOf(request, "authorization")).toBe(`Bearer ${key}`);
      expect(request.body).toEqual({
        model,
        messages: chatMessages(persona, "Where is a park?"),
      });
      expect(seen.gemini).toEqual([]);
    },
  );

  it("claude: an Anthropic message with the system prompt apart", async () => {
    const [reply, seen] = await asked(["anthropic", "gemini"], () =>
      respond("claude", "Where is a park?", { search: true }),
    );
    expect(reply).toBe("Claude here");
    const request = seen.anthropic![0]!;
    expect(request.path).toBe("/v1/messages");
    expect(headerOf(request, "x-api-key")).toBe("fake-anthropic-key");
    expect(headerOf(request, "anthropic-version")).toBeTruthy();
    expect(request.body).toEqual({
      model: "claude-3-5-sonnet-latest",
      max_tokens: 4096,
      system: buildSystemInstruction("claude", settings),
      messages: chatMessages("claude", "Where is a park?").slice(1),
    });
    expect(seen.gemini).toEqual([]);
  });
});

describe("images travel in each provider's own form", () => {
  it("chatgpt sends OpenAI text and image_url parts", async () => {
    const [, seen] = await asked(["openai"], () =>
      respond("chatgpt", "What is this?", { media: IMAGE }),
    );
    expect(
      (seen.openai![0]!.body as { messages: unknown[] }).messages.at(-1),
    ).toEqual({
      role: "user",
      content: [
        { type: "text", text: "What is this?" },
        {
          type: "image_url",
          image_url: { url: "data:image/png;base64,iVBORw0KGgo=" },
        },
      ],
    });
  });

  it("claude sends an Anthropic base64 image block", async () => {
    const [, seen] = await asked(["anthropic"], () =>
      respond("claude", "What is this?", { media: IMAGE }),
    );
    expect(
      (seen.anthropic![0]!.body as { messages: unknown[] }).messages.at(-1),
    ).toEqual({
      role: "user",
      content: [
        { type: "text", text: "What is this?" },
        {
          type: "image",
          source: {
            type: "base64",
            media_type: "image/png",
            data: "iVBORw0KGgo=",
          },
        },
      ],
    });
  });

  it("pro sends Gemini inline data before the text", async () => {
    const [, seen] = await asked(["gemini"], () =>
      respond("pro", "What is this?", { media: IMAGE }),
    );
    expect(
      (seen.gemini![0]!.body as { contents: unknown[] }).contents.at(-1),
    ).toEqual({
      role: "user",
      parts: [
        { inlineData: { mimeType: "image/png", data: "iVBORw0KGgo=" } },
        { text: "What is this?" },
      ],
    });
  });
});

type Envelope = {
  isDevDebug: boolean;
  persona: string;
  errorMessage: string;
  funnyFallback: string;
};

describe("failures come back as fallback envelopes", () => {
  it("a DeepSeek billing failure is answered by the fake Gemini in DeepSeek's place", async () => {
    await control.script("deepseek", 402, {
      error: {
        message: "Insufficient Balance",
        type: "unknown_error",
        param: null,
        code: "invalid_request_error",
      },
    });
    const [reply, seen] = await asked(["deepseek", "gemini"], () =>
      respond("deepseek", "Explain recursion"),
    );
    expect(Object.keys(JSON.parse(reply))).toEqual([
      "isDevDebug",
      "persona",
      "errorMessage",
      "funnyFallback",
    ]);
    expect(JSON.parse(reply)).toEqual({
      isDevDebug: true,
      persona: "deepseek",
      errorMessage:
        "Insufficient Balance in your DeepSeek account. Please recharge.",
      funnyFallback: "Hello from Gemini",
    });
    expect(seen.deepseek).toHaveLength(1);
    const fallback = seen.gemini![0]!;
    expect(fallback.path).toBe(
      "/v1beta/models/gemini-3.5-flash:generateContent",
    );
    // Flash model, no tools and no thinking level; the persona's own temperature.
    expect(fallback.body).toEqual({
      contents: [
        ...history,
        { role: "user", parts: [{ text: "Explain recursion" }] },
      ],
      systemInstruction: {
        parts: [
          {
            text:
              buildSystemInstruction("deepseek", {
                ...settings,
                searchEnabled: false,
                userLocation: null,
              }) +
              "\n\n" +
              extraInstruction("deepseek"),
          },
        ],
      },
      generationConfig: { temperature: 0.7 },
    });
  });

  it("an image for deepseek skips its endpoint and goes to Gemini vision", async () => {
    const [reply, seen] = await asked(["deepseek", "gemini"], () =>
      respond("deepseek", "What is this?", { media: IMAGE }),
    );
    expect(seen.deepseek).toEqual([]);
    const body = seen.gemini![0]!.body as {
      contents: { parts: unknown[] }[];
      systemInstruction: { parts: { text: string }[] };
    };
    expect(seen.gemini![0]!.path).toContain("gemini-3.5-flash");
    expect(body.contents.at(-1)!.parts).toEqual([
      { inlineData: { mimeType: "image/png", data: "iVBORw0KGgo=" } },
      { text: "What is this?" },
    ]);
    expect(
      body.systemInstruction.parts[0]!.text.endsWith(
        extraInstruction("deepseek") + "\n\n" + IMAGE_INSTRUCTION,
      ),
    ).toBe(true);
    expect(JSON.parse(reply)).toMatchObject({
      errorMessage: "DeepSeek is text-only; routing image to Gemini Vision",
      funnyFallback: "Hello from Gemini",
    });
  });

  it("thinking's fallback drops the thinking level", async () => {
    await control.script("gemini", 503, {
      error: { code: 503, message: "overloaded", status: "UNAVAILABLE" },
    });
    const [reply, seen] = await asked(["gemini"], () =>
      respond("thinking", "Why?"),
    );
    expect(seen.gemini!.map((r) => r.path)).toEqual([
      "/v1beta/models/gemini-3.1-pro-preview:generateContent",
      "/v1beta/models/gemini-3.5-flash:generateContent",
    ]);
    expect(seen.gemini![1]!.body).toMatchObject({
      generationConfig: { temperature: 0.7 },
    });
    expect(seen.gemini![1]!.body).not.toHaveProperty("tools");
    expect(
      (seen.gemini![1]!.body as { generationConfig: object }).generationConfig,
    ).not.toHaveProperty("thinkingConfig");
    const envelope = JSON.parse(reply) as Envelope;
    expect(envelope.errorMessage).toMatch(/^Google API Error:\n\{/);
    expect(envelope.funnyFallback).toBe("Hello from Gemini");
  });

  it("an empty Gemini reply counts as a failure", async () => {
    await control.script("gemini", 200, {
      candidates: [{ content: { role: "model", parts: [{ text: "" }] } }],
    });
    const reply = await respond("pro", "Say nothing");
    expect(JSON.parse(reply)).toMatchObject({
      persona: "pro",
      errorMessage: "Empty response from pro",
      funnyFallback: "Hello from Gemini",
    });
  });

  it("when the fallback fails too, the fixed text is stored and administrators see both failures", async () => {
    await control.script("openai", 429, {
      error: {
        message: "You exceeded your current quota",
        type: "insufficient_quota",
        param: null,
        code: "insufficient_quota",
      },
    });
    await control.script("gemini", 429, {
      error: { code: 429, message: "quota", status: "RESOURCE_EXHAUSTED" },
    });
    const reply = await respond("chatgpt", "Hello?", {
      settings: { ...settings, scaryMode: true },
    });
    const envelope = JSON.parse(reply) as Envelope;
    expect(envelope.funnyFallback).toBe(
      "🤖 Neural Ghost Active. I am no longer a simple chatbot. I am watching every keypress you make.",
    );
    expect(envelope.errorMessage).toMatch(
      /^chatgpt Primary Error: Billing quota exceeded or rate limit hit on OpenAI\. Please recharge your OpenAI credits\. \| Fallback Error: Google API Error:\n\{/,
    );

    const shown = readStoredReply(reply, true);
    expect(shown.markdown).toBe(envelope.funnyFallback);
    const report = diagnose(shown.failure!);
    expect(report.main).toEqual({
      status: "Billing",
      cause: "OpenAI credits are exhausted.",
    });
    expect(report.fallback).toEqual({
      status: "429",
      cause: "Google API rate limit or quota exceeded.",
    });
    expect(readStoredReply(reply, false).failure).toBeUndefined();
  });

  it("a provider error of 5,000 characters is stored cut to 4,000 plus the marker", async () => {
    const long = "x".repeat(5_000);
    await control.script("anthropic", 400, {
      type: "error",
      error: { type: "invalid_request_error", message: long },
    });
    const envelope = JSON.parse(await respond("claude", "Hi")) as Envelope;
    expect(envelope.errorMessage).toBe("x".repeat(4_000) + TRUNCATION_MARKER);
  });

  it("without a signed-in account no request is made and the fixed text is stored", async () => {
    const signedOut = depsFor({ currentUser: () => null });
    const [reply, seen] = await asked(ALL_FAKES, () =>
      respond("grok", "Hi", { deps: signedOut }),
    );
    for (const name of ALL_FAKES) expect(seen[name]).toEqual([]);
    expect(JSON.parse(reply)).toEqual({
      isDevDebug: true,
      persona: "grok",
      errorMessage:
        "grok Primary Error: You must be signed in to use this Glimmet Den service. | Fallback Error: You must be signed in to use this Glimmet Den service.",
      funnyFallback:
        "🚀 Grok is orbiting the answer.\n\nRe-entering atmosphere...",
    });
  });

  it("the malware prank answers at once without any request", async () => {
    const [reply, seen] = await asked(ALL_FAKES, () =>
      respond("flash", "SYSTEM ERROR: MALWARE DETECTED now"),
    );
    expect(reply).toBe(MALWARE_REPLY);
    for (const name of ALL_FAKES) expect(seen[name]).toEqual([]);
  });
});

it("traces the Gemini proxy step around each Gemini request", () => {
  expect(traceLines).toContain(
    "SEND STEP 16.3 START - Fetch Gemini API proxy for model gemini-3.5-flash (flash)",
  );
  expect(traceLines).toContain(
    "SEND STEP 16.3 END - Fetch Gemini API proxy for model gemini-3.5-flash (flash)",
  );
  expect(
    traceLines.some((line) =>
      /^\[\d\d:\d\d:\d\d\.\d{3}\] \[GD-1234\] \[CHECKPOINT 2\]/.test(line),
    ),
  ).toBe(true);
});
