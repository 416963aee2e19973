/** Text rules of the conversation: the thinking layout, long user prompts, the share text. */

export interface ThinkingSplit {
  readonly reasoning: string;
  readonly answer: string;
}

/**
 * The `thinking` persona answers "Logic: … Answer: …" (or "… Thinking: …").
 * Null when the content has no reasoning part: the whole content is shown.
 */
export function splitThinking(content: string): ThinkingSplit | null {
  if (!content.includes("Logic:")) return null;
  let split: ThinkingSplit | null = null;
  const answerAt = content.indexOf("Answer:");
  if (answerAt >= 0) {
    split = {
      reasoning: content.slice(0, answerAt).replace("Logic:", "").trim(),
      answer: content.slice(answerAt + "Answer:".length).trim(),
    };
  } else {
    const thinkingAt = content.indexOf("Thinking:");
    if (thinkingAt >= 0) {
      split = {
        reasoning: content.slice(0, thinkingAt).trim(),
        answer: content.slice(thinkingAt + "Thinking:".length).trim(),
      };
    }
  }
  return split && split.reasoning !== "" ? split : null;
}

export const LONG_USER_TEXT_CHARS = 500;
export const LONG_USER_TEXT_LINES = 12;

/** A prompt this long is shown collapsed until opened. */
export function isLongUserText(text: string): boolean {
  return (
    text.length > LONG_USER_TEXT_CHARS ||
    text.split("\n").length > LONG_USER_TEXT_LINES
  );
}

/** Attachment-only prompts carry a marker text that is not shown. */
export function showsUserText(text: string): boolean {
  return text !== "" && !text.startsWith("[Attachment:");
}

export function shareText(personaName: string, content: string): string {
  return `Hey! Check out what ${personaName} told me 🤣🤣🤣\n\n"${content}"\n\n— The Glimmet Den 🪲`;
}

/** Replies that show the "API Key Error" box instead of a normal answer. */
export function isKeyError(content: string): boolean {
  return content.startsWith("Error:") || content.includes("GEMINI_API_KEY");
}
