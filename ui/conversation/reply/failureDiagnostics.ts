/**
 * The administrators' reading of a failed persona turn: which provider was
 * asked, the status and likely cause of the primary failure and of the
 * Gemini fallback, and the raw values behind them.
 */
import type { FailureSource } from "./storedReply.ts";

export interface ProviderInfo {
  readonly name: string;
  readonly model: string;
  readonly endpoint: string;
  readonly library: string;
}

const GEMINI_LIBRARY = "Gemini REST client (v1beta)";
const OPENAI_LIBRARY = "OpenAI-compatible chat completions";

const gemini = (name: string, model: string): ProviderInfo => ({
  name,
  model,
  endpoint: "/api/gemini/chat",
  library: GEMINI_LIBRARY,
});

const PROVIDERS: Readonly<Record<string, ProviderInfo>> = {
  flash: gemini("Flash", "gemini-3.5-flash"),
  pro: gemini("Pro", "gemini-3.1-pro-preview"),
  thinking: gemini("Thinking", "gemini-3.1-pro-preview"),
  random: gemini("Chaos", "gemini-3.5-flash"),
  chatgpt: {
    name: "ChatGPT",
    model: "gpt-4o-latest",
    endpoint: "/api/openai/chat",
    library: OPENAI_LIBRARY,
  },
  deepseek: {
    name: "DeepSeek",
    model: "deepseek-chat-v3",
    endpoint: "/api/deepseek/chat",
    library: OPENAI_LIBRARY,
  },
  claude: {
    name: "Claude",
    model: "claude-3-7-sonnet",
    endpoint: "/api/claude/chat",
    library: "Anthropic Messages",
  },
  llama: {
    name: "Llama",
    model: "llama-4-8b",
    endpoint: "/api/llama/chat",
    library: OPENAI_LIBRARY,
  },
  grok: {
    name: "Grok",
    model: "grok-3",
    endpoint: "/api/grok/chat",
    library: OPENAI_LIBRARY,
  },
  copilot: {
    name: "GPT MINI",
    model: "gpt-4o-mini",
    endpoint: "/api/copilot/chat",
    library: OPENAI_LIBRARY,
  },
};

const UNKNOWN_PROVIDER: ProviderInfo = {
  name: "unknown",
  model: "unknown",
  endpoint: "/api/chat",
  library: "unknown",
};

export const providerOf = (persona: string): ProviderInfo =>
  PROVIDERS[persona] ?? UNKNOWN_PROVIDER;

export interface Verdict {
  readonly status: string;
  readonly cause: string;
}

export interface FailureDiagnostics {
  readonly provider: ProviderInfo;
  readonly main: Verdict;
  readonly fallback?: Verdict;
  /** The raw values of the expandable view. */
  readonly raw: {
    readonly httpStatus: string;
    readonly model: string;
    readonly endpoint: string;
    readonly response: string;
    readonly callTrace: string;
  };
}

/** The error text split into the primary part and the fallback part. */
export function splitErrorText(text: string): [string, string | undefined] {
  for (const separator of [" | Fallback Error: ", " Fallback Error: "]) {
    const at = text.indexOf(separator);
    if (at >= 0) return [text.slice(0, at), text.slice(at + separator.length)];
  }
  return [text, undefined];
}

/** The JSON object between the first "{" and the last "}", when there is one. */
export function embeddedJson(
  text: string,
): Record<string, unknown> | undefined {
  const start = text.indexOf("{");
  const end = text.lastIndexOf("}");
  if (start < 0 || end <= start) return undefined;
  try {
    const value: unknown = JSON.parse(text.slice(start, end + 1));
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

const present = (value: unknown): string | undefined =>
  value === undefined || value === null || value === ""
    ? undefined
    : String(value);

const GOOGLE_CAUSES: Readonly<Record<string, string>> = {
  "503": "Google servers are experiencing high demand.",
  "429": "Google API rate limit or quota exceeded.",
  "401": "Google API key is invalid or unauthorized.",
};

type Rule = readonly [words: readonly string[], status: string, cause: string];

const keyRule = (cause: string): Rule => [
  ["api key", "unauthorized", "401"],
  "401",
  cause,
];

const PLAIN_TEXT_RULES: Readonly<Record<string, readonly Rule[]>> = {
  chatgpt: [
    [
      ["billing", "quota", "credits", "402", "429"],
      "Billing",
      "OpenAI credits are exhausted.",
    ],
    keyRule("OpenAI API key is invalid."),
  ],
  deepseek: [
    [
      ["balance", "recharge", "402", "400"],
      "Balance",
      "DeepSeek account balance is insufficient.",
    ],
    keyRule("DeepSeek API key is invalid."),
  ],
  claude: [
    [
      ["balance", "recharge", "credit", "402", "400"],
      "Balance",
      "Claude account balance is insufficient.",
    ],
    keyRule("Claude API key is invalid."),
  ],
  grok: [
    [
      ["balance", "recharge", "402"],
      "Balance",
      "Grok account balance is insufficient.",
    ],
    keyRule("Grok API key is invalid."),
  ],
  llama: [
    keyRule("Llama/Groq API key is invalid."),
    [
      ["rate limit", "quota", "429"],
      "429",
      "Llama/Groq rate limit or quota exceeded.",
    ],
  ],
};

function rulesOf(persona: string): readonly Rule[] {
  return PLAIN_TEXT_RULES[persona === "copilot" ? "chatgpt" : persona] ?? [];
}

export function mainVerdict(persona: string, text: string): Verdict {
  const parsed = embeddedJson(text);
  if (parsed) {
    const status =
      present(parsed.httpStatusCode) ??
      present(parsed.googleErrorCode) ??
      "503";
    const cause =
      GOOGLE_CAUSES[status] ??
      present(parsed.googleErrorMessage) ??
      "Google servers are busy.";
    return { status, cause };
  }
  const lower = text.toLowerCase();
  for (const [words, status, cause] of rulesOf(persona))
    if (words.some((word) => lower.includes(word))) return { status, cause };
  return { status: "500", cause: text };
}

export function fallbackVerdict(text: string): Verdict {
  const parsed = embeddedJson(text);
  if (parsed) {
    const status =
      present(parsed.httpStatusCode) ??
      present(parsed.googleErrorCode) ??
      "503";
    if (status === "503") return { status, cause: "Google servers are busy." };
    if (status === "429")
      return { status, cause: "Google API rate limit or quota exceeded." };
    return {
      status,
      cause:
        present(parsed.googleErrorMessage) ?? present(parsed.message) ?? text,
    };
  }
  return text.includes("503")
    ? { status: "503", cause: "Google servers are busy." }
    : { status: "500", cause: text };
}

export function diagnose(source: FailureSource): FailureDiagnostics {
  const provider = providerOf(source.persona);
  const [mainText, fallbackText] = splitErrorText(source.errorMessage);
  const main = mainVerdict(source.persona, mainText);
  return {
    provider,
    main,
    ...(fallbackText !== undefined
      ? { fallback: fallbackVerdict(fallbackText) }
      : {}),
    raw: {
      httpStatus: main.status,
      model: provider.model,
      endpoint: provider.endpoint,
      response: source.errorMessage,
      callTrace: [
        `POST ${provider.endpoint}`,
        `  -> ${provider.library} (${provider.model})`,
        `  <- ${main.status} ${main.cause}`,
        fallbackText !== undefined
          ? `POST /api/gemini/chat (Gemini Flash fallback)`
          : "",
      ]
        .filter((line) => line !== "")
        .join("\n"),
    },
  };
}
