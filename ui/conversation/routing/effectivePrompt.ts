/** The prompt as the model sees it: the typed text plus any attachment's text. */
import type { Media } from "./routingTypes.ts";

function withAttachment(prompt: string, heading: string, body: string): string {
  return `${prompt}${prompt === "" ? "" : "\n\n"}${heading}:\n${body}`;
}

export function effectivePrompt(prompt: string, media?: Media | null): string {
  if (media?.transcript) {
    return withAttachment(
      prompt,
      `[ATTACHED AUDIO TRANSCRIPT (${media.fileName || "Audio"})]`,
      media.transcript,
    );
  }
  if (media?.extractedText) {
    return withAttachment(
      prompt,
      `[ATTACHED DOCUMENT CONTENT (${media.fileName || "Document"})]`,
      media.extractedText,
    );
  }
  return prompt;
}

/** Image bytes the request can carry: only an image with both data and type. */
export function imageOf(
  media?: Media | null,
): { mimeType: string; base64: string } | undefined {
  return media?.type === "image" && media.base64 && media.mimeType
    ? { mimeType: media.mimeType, base64: media.base64 }
    : undefined;
}
