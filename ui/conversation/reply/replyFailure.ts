/**
 * Why a stored reply is a failure, in words for the person who asked: the
 * routing keeps the provider's error inside the fallback envelope (or in the
 * failure text of the send), and the card shows it next to a Retry button.
 */
import { CANCELLED_REPLY } from "../send/pipeline.ts";
import {
  fallbackVerdict,
  mainVerdict,
  splitErrorText,
} from "./failureDiagnostics.ts";
import { EARLIER_FORMAT_MARKER } from "./storedReply.ts";

export interface ReplyFailure {
  /** One or two sentences: what failed and, when known, why. */
  readonly reason: string;
}

/** Long provider answers are cut: the card shows a reason, not a dump. */
export const REASON_LIMIT = 240;

const CRITICAL_PREFIX = "Critical Link Failure:";

const cut = (text: string): string => {
  const flat = text.replace(/\s+/g, " ").trim();
  return flat.length > REASON_LIMIT
    ? `${flat.slice(0, REASON_LIMIT - 1).trimEnd()}…`
    : flat;
};

const sentence = (text: string): string =>
  /[.!?…]$/.test(text) ? text : `${text}.`;

/** The routing prefixes the primary error with "{persona} Primary Error: ". */
const withoutPrefix = (text: string): string =>
  text.replace(/^\S+ Primary Error:\s*/, "");

function providerReason(
  personaName: string,
  persona: string,
  errorMessage: string,
): string {
  const [main, fallback] = splitErrorText(errorMessage);
  const mainText = withoutPrefix(main).trim();
  const cause =
    mainText === ""
      ? "no reason was given"
      : cut(mainVerdict(persona, mainText).cause);
  let reason = sentence(`${personaName} could not answer: ${cause}`);
  if (fallback !== undefined && fallback.trim() !== "") {
    reason += ` ${sentence(`The stand-in model failed too: ${cut(fallbackVerdict(fallback).cause)}`)}`;
  }
  return reason;
}

function envelopeFailure(
  content: string,
  personaName: string,
): ReplyFailure | null {
  let envelope: Record<string, unknown>;
  try {
    envelope = JSON.parse(content) as Record<string, unknown>;
  } catch {
    return null;
  }
  const errorMessage =
    typeof envelope.errorMessage === "string" ? envelope.errorMessage : "";
  const funny =
    typeof envelope.funnyFallback === "string" ? envelope.funnyFallback : "";
  // A stand-in that answered is an answer; only a turn where the stand-in
  // failed as well (its text is a fixed one) is a failure.
  const standInFailed = splitErrorText(errorMessage)[1] !== undefined;
  if (!standInFailed && funny.trim() !== "") return null;
  const persona =
    typeof envelope.persona === "string" && envelope.persona !== ""
      ? envelope.persona
      : "flash";
  return { reason: providerReason(personaName, persona, errorMessage) };
}

/** The failure a finished reply stands for, or null for an answer. */
export function replyFailure(
  content: string,
  personaName: string,
): ReplyFailure | null {
  const text = content.trim();
  if (text === CANCELLED_REPLY)
    return { reason: "The reply was stopped before it arrived." };
  if (text.startsWith(CRITICAL_PREFIX)) {
    const detail = /\(([\s\S]*)\)\s*$/.exec(text)?.[1]?.trim() ?? "";
    return {
      reason: sentence(
        `${personaName} stopped unexpectedly: ${cut(detail || "Unknown Error")}`,
      ),
    };
  }
  if (text.startsWith("{") && text.includes('"isDevDebug"'))
    return envelopeFailure(text, personaName);
  if (text.includes(EARLIER_FORMAT_MARKER)) {
    const at = text.indexOf("**Error Details:** ");
    const detail =
      at < 0 ? "" : text.slice(at + "**Error Details:** ".length).trim();
    const persona = /\*\*Persona:\*\* (\S+)/.exec(text)?.[1]?.trim() ?? "flash";
    return { reason: providerReason(personaName, persona, detail) };
  }
  return null;
}

/** A reply that broke off midway: its text stays, with why it stopped. */
export function brokenReply(
  errorInfo:
    { readonly type?: string; readonly message?: string } | null | undefined,
): ReplyFailure | null {
  if (errorInfo?.type !== "stream") return null;
  return {
    reason: sentence(
      `The reply broke off: ${cut(errorInfo.message || "no reason was given")}`,
    ),
  };
}
