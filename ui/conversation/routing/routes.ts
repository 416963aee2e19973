/** Which endpoint answers each persona, and how its requests and errors are labelled. */
import type { PersonaKey } from "../personas/personaTable.ts";

export const GEMINI_ENDPOINT = "/api/gemini/chat";
export const FALLBACK_MODEL = "gemini-3.5-flash";

export interface MessageRoute {
  readonly kind: "messages";
  readonly endpoint: string;
  /** How an image travels: OpenAI parts, an Anthropic block, or not at all. */
  readonly images: "openai" | "anthropic" | "textOnly";
  /** Sent as `model` (only grok names one; the service picks for the others). */
  readonly model?: string;
  /** Default error text for a failed answer without a usable `error`. */
  readonly proxyError: (status: number) => string;
  /** The send-trace step of the primary request. */
  readonly step: readonly [string, string];
  /** The primary error of an image sent to a text-only route. */
  readonly textOnlyError?: string;
}

export interface GeminiRoute {
  readonly kind: "gemini";
  readonly endpoint: typeof GEMINI_ENDPOINT;
  readonly model: string;
  readonly temperature: number;
  readonly thinking: boolean;
}

export type Route = MessageRoute | GeminiRoute;

const labelled = (label: string) => (status: number) =>
  `${label} Proxy Error (${status})`;

export const geminiProxyError = labelled("Gemini");

const gemini = (
  model: string,
  temperature: number,
  thinking = false,
): GeminiRoute => ({
  kind: "gemini",
  endpoint: GEMINI_ENDPOINT,
  model,
  temperature,
  thinking,
});

export const ROUTES: Readonly<Record<PersonaKey, Route>> = {
  flash: gemini("gemini-3.5-flash", 1),
  pro: gemini("gemini-3.1-pro-preview", 0.7),
  thinking: gemini("gemini-3.1-pro-preview", 0.7, true),
  random: gemini("gemini-3.5-flash", 1),
  chatgpt: {
    kind: "messages",
    endpoint: "/api/openai/chat",
    images: "openai",
    proxyError: labelled("OpenAI"),
    step: ["16.4", "ChatGPT Primary API request"],
  },
  copilot: {
    kind: "messages",
    endpoint: "/api/copilot/chat",
    images: "openai",
    proxyError: labelled("GPT Mini"),
    step: ["16.9", "Copilot GPT Mini Primary API request"],
  },
  deepseek: {
    kind: "messages",
    endpoint: "/api/deepseek/chat",
    images: "textOnly",
    proxyError: labelled("DeepSeek"),
    step: ["16.5", "DeepSeek Primary API request"],
    textOnlyError: "DeepSeek is text-only; routing image to Gemini Vision",
  },
  claude: {
    kind: "messages",
    endpoint: "/api/claude/chat",
    images: "anthropic",
    proxyError: labelled("Claude"),
    step: ["16.6", "Claude Primary API request"],
  },
  llama: {
    kind: "messages",
    endpoint: "/api/llama/chat",
    images: "textOnly",
    proxyError: labelled("Llama"),
    step: ["16.7", "Llama Primary API request"],
    textOnlyError: "Llama is text-only; routing image to Gemini Vision",
  },
  grok: {
    kind: "messages",
    endpoint: "/api/grok/chat",
    images: "textOnly",
    model: "grok-3",
    proxyError: (status) => `Proxy Error (${status})`,
    step: ["16.8", "Grok Primary API request"],
    textOnlyError: "Grok is text-only; routing image to Gemini Vision",
  },
};
