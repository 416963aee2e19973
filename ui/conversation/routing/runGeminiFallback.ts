/**
 * Asks a Gemini model to answer in a failed persona's place and wraps the
 * outcome in a fallback envelope. When the stand-in fails as well, the
 * envelope carries the persona's fixed text. Never throws.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { TurnSettings, UserLocation } from "../prompt/personaSettings.ts";
import { buildSystemInstruction } from "../prompt/systemInstruction.ts";
import {
  extraInstruction,
  fixedFallbackText,
  IMAGE_INSTRUCTION,
} from "./fallbackTexts.ts";
import { fallbackEnvelope, messageOf } from "./fallbackEnvelope.ts";
import {
  searchSettings,
  type GeminiConfig,
  type GeminiContent,
  type GeminiPart,
} from "./requestForms.ts";
import { postChat } from "./routeRequest.ts";
import { FALLBACK_MODEL, GEMINI_ENDPOINT, geminiProxyError } from "./routes.ts";
import type { HistoryTurn, Media, RoutingDeps } from "./routingTypes.ts";
import { sendTrace } from "./sendTrace.ts";

export interface FallbackBody {
  readonly model: typeof FALLBACK_MODEL;
  readonly contents: readonly GeminiContent[];
  readonly config: Pick<GeminiConfig, "systemInstruction" | "temperature">;
  readonly persona: string;
  readonly requestId: string | undefined;
}

/** The stand-in request: flash model, no tools, no thinking level. */
export function fallbackBody(
  persona: PersonaKey,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings | null | undefined,
  searchEnabled: boolean,
  userLocation: UserLocation | null | undefined,
  media: Media | null | undefined,
): FallbackBody {
  let instruction =
    buildSystemInstruction(
      persona,
      searchSettings(settings, searchEnabled, userLocation),
    ) +
    "\n\n" +
    extraInstruction(persona);
  if (media?.type === "image") instruction += "\n\n" + IMAGE_INSTRUCTION;
  const parts: GeminiPart[] = [];
  if (media?.type === "image" && media.base64) {
    // The stand-in is sent the image even when its type is unknown.
    parts.push({
      inlineData: { mimeType: media.mimeType ?? "", data: media.base64 },
    });
  }
  parts.push({ text: prompt });
  return {
    model: FALLBACK_MODEL,
    contents: [...history, { role: "user", parts }],
    config: {
      systemInstruction: instruction,
      temperature: persona === "flash" || persona === "random" ? 1 : 0.7,
    },
    persona,
    requestId: settings?.requestId,
  };
}

export async function runGeminiFallback(
  persona: PersonaKey,
  primaryError: unknown,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings | null | undefined,
  searchEnabled: boolean,
  userLocation: UserLocation | null | undefined,
  media: Media | null | undefined,
  deps: RoutingDeps,
): Promise<string> {
  const trace = sendTrace(settings?.requestId, deps);
  const primaryMessage = messageOf(primaryError);
  trace.checkpoint(
    5,
    `Gemini fallback started for ${persona}: ${primaryMessage}`,
  );
  try {
    const body = fallbackBody(
      persona,
      prompt,
      history,
      settings,
      searchEnabled,
      userLocation,
      media,
    );
    const step = `Fetch Gemini API proxy for model ${FALLBACK_MODEL} (${persona})`;
    trace.step("16.3", step, "START");
    const reply = await postChat(
      deps.apiFetch,
      GEMINI_ENDPOINT,
      body,
      geminiProxyError,
      trace.log,
    ).finally(() => trace.step("16.3", step, "END"));
    const answer = reply.trim();
    if (answer === "") throw new Error("Gemini fallback returned empty text.");
    trace.checkpoint(6, `Gemini fallback answered for ${persona}`);
    return fallbackEnvelope(persona, primaryMessage, answer);
  } catch (fallbackError) {
    trace.checkpoint(
      6,
      `Gemini fallback failed for ${persona}: ${messageOf(fallbackError)}`,
    );
    return fallbackEnvelope(
      persona,
      `${persona} Primary Error: ${primaryMessage} | Fallback Error: ${messageOf(fallbackError)}`,
      fixedFallbackText(persona, settings?.scaryMode === true),
    );
  }
}
