import { describe, expect, it } from "vitest";
import { PERSONA_ORDER, type PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings } from "../prompt/personaSettings.ts";
import { buildSystemInstruction } from "../prompt/systemInstruction.ts";
import { planRequest, type PersonaTurn } from "./requestPlan.ts";
import type { HistoryTurn, Media } from "./routingTypes.ts";

const history: HistoryTurn[] = [
  { role: "user", parts: [{ text: "Hi" }] },
  { role: "model", parts: [{ text: "Hello there" }] },
];
const settings: TurnSettings = {
  responseLength: "short",
  emojiUsage: "none",
  tone: "stoic",
  scaryMode: false,
  requestId: "GD-4321",
};
const PARIS = { lat: 48.8566, lng: 2.3522 };
const IMAGE: Media = {
  type: "image",
  mimeType: "image/png",
  base64: "iVBORw0KGgo=",
  fileName: "cat.png",
};

interface Variant {
  name: string;
  media?: Media;
  search?: boolean;
  location?: typeof PARIS;
  /** The user text the request must end with. */
  prompt: string;
}

const VARIANTS: Variant[] = [
  { name: "plain prompt", prompt: "Tell me a joke" },
  { name: "image", media: IMAGE, prompt: "Tell me a joke" },
  {
    name: "audio transcript without a name",
    media: { type: "audio", transcript: "hello from the recording" },
    prompt:
      "Tell me a joke\n\n[ATTACHED AUDIO TRANSCRIPT (Audio)]:\nhello from the recording",
  },
  {
    name: "document text",
    media: { type: "document", fileName: "notes.pdf", extractedText: "Page 1" },
    prompt:
      "Tell me a joke\n\n[ATTACHED DOCUMENT CONTENT (notes.pdf)]:\nPage 1",
  },
  {
    name: "search on with a position",
    search: true,
    location: PARIS,
    prompt: "Tell me a joke",
  },
  {
    name: "search on without a position",
    search: true,
    prompt: "Tell me a joke",
  },
];

const ENDPOINTS: Record<PersonaKey, string> = {
  flash: "/api/gemini/chat",
  pro: "/api/gemini/chat",
  thinking: "/api/gemini/chat",
  random: "/api/gemini/chat",
  chatgpt: "/api/openai/chat",
  copilot: "/api/copilot/chat",
  deepseek: "/api/deepseek/chat",
  claude: "/api/claude/chat",
  llama: "/api/llama/chat",
  grok: "/api/grok/chat",
};
const GEMINI_MODELS: Partial<Record<PersonaKey, string>> = {
  flash: "gemini-3.5-flash",
  pro: "gemini-3.1-pro-preview",
  thinking: "gemini-3.1-pro-preview",
  random: "gemini-3.5-flash",
};
const TEXT_ONLY: Partial<Record<PersonaKey, string>> = {
  deepseek: "DeepSeek is text-only; routing image to Gemini Vision",
  llama: "Llama is text-only; routing image to Gemini Vision",
  grok: "Grok is text-only; routing image to Gemini Vision",
};

function expectedUserContent(persona: PersonaKey, v: Variant): unknown {
  if (v.media !== IMAGE) return v.prompt;
  if (persona === "claude")
    return [
      { type: "text", text: v.prompt },
      {
        type: "image",
        source: { type: "base64", media_type: "image/png", data: IMAGE.base64 },
      },
    ];
  return [
    { type: "text", text: v.prompt },
    {
      type: "image_url",
      image_url: { url: `data:image/png;base64,${IMAGE.base64}` },
    },
  ];
}

const cases = PERSONA_ORDER.flatMap((persona) =>
  VARIANTS.map((variant) => [persona, variant.name, variant] as const),
);

describe("planRequest", () => {
  it.each(cases)("%s with %s", (persona, _, v) => {
    const turn: PersonaTurn = {
      persona,
      prompt: "Tell me a joke",
      history,
      settings,
      searchEnabled: v.search ?? false,
      userLocation: v.location ?? null,
      media: v.media ?? null,
    };
    const plan = planRequest(turn);
    const model = GEMINI_MODELS[persona];

    if (model) {
      expect(plan.kind).toBe("gemini");
      if (plan.kind !== "gemini") return;
      expect(plan.route.endpoint).toBe(ENDPOINTS[persona]);
      const temperature = persona === "flash" || persona === "random" ? 1 : 0.7;
      const parts: unknown[] =
        v.media === IMAGE
          ? [{ inlineData: { mimeType: "image/png", data: IMAGE.base64 } }]
          : [];
      parts.push({ text: v.prompt });
      expect(plan.body).toEqual({
        model,
        contents: [...history, { role: "user", parts }],
        config: {
          systemInstruction: buildSystemInstruction(persona, {
            ...settings,
            searchEnabled: v.search ?? false,
            userLocation: v.location ?? null,
          }),
          temperature,
          ...(v.search ? { tools: [{ google_search: {} }] } : {}),
          ...(persona === "thinking"
            ? { thinkingConfig: { thinkingLevel: "HIGH" } }
            : {}),
        },
        persona,
        requestId: "GD-4321",
      });
      const instruction = plan.body.config.systemInstruction;
      if (v.location)
        expect(instruction).toContain("Lat: 48.8566, Lng: 2.3522. ");
      if (v.search && !v.location) expect(instruction).toContain("BLIND");
      return;
    }

    if (v.media === IMAGE && TEXT_ONLY[persona]) {
      expect(plan).toEqual({ kind: "textOnly", error: TEXT_ONLY[persona] });
      return;
    }
    expect(plan.kind).toBe("messages");
    if (plan.kind !== "messages") return;
    expect(plan.route.endpoint).toBe(ENDPOINTS[persona]);
    expect(plan.body).toEqual({
      messages: [
        // No search flag or position, whatever the turn says.
        { role: "system", content: buildSystemInstruction(persona, settings) },
        { role: "user", content: "Hi" },
        { role: "assistant", content: "Hello there" },
        { role: "user", content: expectedUserContent(persona, v) },
      ],
      ...(persona === "grok" ? { model: "grok-3" } : {}),
    });
    expect(plan.body.messages[0]!.content).toContain(
      "Real-time Google Search/location sensors are currently disabled.",
    );
  });

  it("treats an image without a mime type as no image", () => {
    const plan = planRequest({
      persona: "deepseek",
      prompt: "What is this?",
      history: [],
      settings: undefined,
      searchEnabled: false,
      userLocation: null,
      media: { type: "image", base64: "AAAA" },
    });
    expect(plan.kind).toBe("messages");
  });

  it("sends only the bare personality when a message route gets no settings", () => {
    const plan = planRequest({
      persona: "claude",
      prompt: "Hi",
      history: [],
      settings: undefined,
      searchEnabled: true,
      userLocation: PARIS,
      media: null,
    });
    expect(plan.kind === "messages" && plan.body.messages[0]!.content).toBe(
      buildSystemInstruction("claude"),
    );
  });
});
