/**
 * The request bodies of the chat endpoints, built from one persona turn:
 * the message list of the six non-Gemini routes and the Gemini form.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings, UserLocation } from "../prompt/personaSettings.ts";
import { buildSystemInstruction } from "../prompt/systemInstruction.ts";
import type { GeminiRoute, MessageRoute } from "./routes.ts";
import type { HistoryTurn } from "./routingTypes.ts";

export interface Image {
  readonly mimeType: string;
  readonly base64: string;
}

export type ChatContent =
  | string
  | readonly (
      | { type: "text"; text: string }
      | { type: "image_url"; image_url: { url: string } }
      | {
          type: "image";
          source: { type: "base64"; media_type: string; data: string };
        }
    )[];

export interface ChatMessage {
  readonly role: "system" | "user" | "assistant";
  readonly content: ChatContent;
}

export interface MessagesBody {
  readonly messages: readonly ChatMessage[];
  readonly model?: string;
}

function userContent(
  route: MessageRoute,
  prompt: string,
  image: Image | undefined,
): ChatContent {
  if (!image || route.images === "textOnly") return prompt;
  const text = { type: "text" as const, text: prompt };
  if (route.images === "openai") {
    return [
      text,
      {
        type: "image_url",
        image_url: { url: `data:${image.mimeType};base64,${image.base64}` },
      },
    ];
  }
  return [
    text,
    {
      type: "image",
      source: {
        type: "base64",
        media_type: image.mimeType,
        data: image.base64,
      },
    },
  ];
}

/**
 * System entry (the settings as given: these routes never get the search
 * flag or the position), one entry per history turn, then the prompt.
 */
export function messagesBody(
  persona: PersonaKey,
  route: MessageRoute,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings | null | undefined,
  image?: Image,
): MessagesBody {
  const messages: ChatMessage[] = [
    { role: "system", content: buildSystemInstruction(persona, settings) },
    ...history.map((turn): ChatMessage => ({
      role: turn.role === "user" ? "user" : "assistant",
      content: turn.parts[0]?.text ?? "",
    })),
    { role: "user", content: userContent(route, prompt, image) },
  ];
  return route.model ? { messages, model: route.model } : { messages };
}

export type GeminiPart =
  | { readonly text: string }
  | {
      readonly inlineData: { readonly mimeType: string; readonly data: string };
    };

export interface GeminiContent {
  readonly role: "user" | "model";
  readonly parts: readonly GeminiPart[];
}

export interface GeminiConfig {
  readonly systemInstruction: string;
  readonly temperature: number;
  readonly tools?: readonly { readonly google_search: Record<string, never> }[];
  readonly thinkingConfig?: { readonly thinkingLevel: "HIGH" };
}

export interface GeminiBody {
  readonly model: string;
  readonly contents: readonly GeminiContent[];
  readonly config: GeminiConfig;
  readonly persona: PersonaKey;
  readonly requestId: string | undefined;
}

/** The history unchanged, then the prompt turn (image part first). */
export function geminiContents(
  prompt: string,
  history: readonly HistoryTurn[],
  image: { mimeType: string; base64: string } | undefined,
): GeminiContent[] {
  const parts: GeminiPart[] = image
    ? [{ inlineData: { mimeType: image.mimeType, data: image.base64 } }]
    : [];
  parts.push({ text: prompt });
  return [...history, { role: "user", parts }];
}

/** Settings with the search flag and the position added, as the Gemini routes use them. */
export function searchSettings(
  settings: TurnSettings | null | undefined,
  searchEnabled: boolean,
  userLocation: UserLocation | null | undefined,
): TurnSettings {
  return { ...settings, searchEnabled, userLocation: userLocation ?? null };
}

export function geminiBody(
  persona: PersonaKey,
  route: GeminiRoute,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings | null | undefined,
  searchEnabled: boolean,
  userLocation: UserLocation | null | undefined,
  image?: Image,
): GeminiBody {
  const config: GeminiConfig = {
    systemInstruction: buildSystemInstruction(
      persona,
      searchSettings(settings, searchEnabled, userLocation),
    ),
    temperature: route.temperature,
    ...(searchEnabled ? { tools: [{ google_search: {} }] } : {}),
    ...(route.thinking ? { thinkingConfig: { thinkingLevel: "HIGH" } } : {}),
  };
  return {
    model: route.model,
    contents: geminiContents(prompt, history, image),
    config,
    persona,
    requestId: settings?.requestId,
  };
}
