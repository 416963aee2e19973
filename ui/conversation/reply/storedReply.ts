/**
 * How a stored persona reply is shown: a fallback envelope shows its funny
 * answer, an envelope of the earlier format a fixed busy text, anything else
 * the reply itself. Administrators also get the diagnostics of a failure.
 */

export const BUSY_TEXT = "The companion pet system is currently busy.";
export const EARLIER_FORMAT_MARKER = "⚠️ Developer Debug Mode Active";
export const EARLIER_FORMAT_TEXT =
  "The companion pet system is currently busy. Please try again shortly!";

export interface FailureSource {
  /** The persona the failure belongs to (defaults to `flash`). */
  readonly persona: string;
  /** The stored error text: primary error, maybe " | Fallback Error: ..." after it. */
  readonly errorMessage: string;
}

export interface ShownReply {
  /** Markdown to show as the persona's answer. */
  readonly markdown: string;
  /** Set for failures; the diagnostic panel is shown only to administrators. */
  readonly failure?: FailureSource;
}

const isEnvelope = (reply: string) =>
  reply.startsWith("{") && reply.includes('"isDevDebug"');

/** The text after a marker: to the end of its line, or to the end of the reply. */
const after = (text: string, marker: string, wholeRest = false): string => {
  const at = text.indexOf(marker);
  if (at < 0) return "";
  const rest = text.slice(at + marker.length);
  return (wholeRest ? rest : rest.split("\n")[0]!).trim();
};

export function readStoredReply(
  reply: string,
  administrator: boolean,
): ShownReply {
  if (isEnvelope(reply)) {
    try {
      const envelope = JSON.parse(reply) as Record<string, unknown>;
      const funny =
        typeof envelope.funnyFallback === "string"
          ? envelope.funnyFallback
          : "";
      const failure: FailureSource = {
        persona:
          typeof envelope.persona === "string" && envelope.persona !== ""
            ? envelope.persona
            : "flash",
        errorMessage:
          typeof envelope.errorMessage === "string"
            ? envelope.errorMessage
            : "",
      };
      return {
        markdown: funny === "" ? BUSY_TEXT : funny,
        ...(administrator ? { failure } : {}),
      };
    } catch {
      return { markdown: reply };
    }
  }
  if (reply.includes(EARLIER_FORMAT_MARKER)) {
    const failure: FailureSource = {
      persona: after(reply, "**Persona:** ") || "flash",
      errorMessage: after(reply, "**Error Details:** ", true),
    };
    return {
      markdown: EARLIER_FORMAT_TEXT,
      ...(administrator ? { failure } : {}),
    };
  }
  return { markdown: reply };
}
