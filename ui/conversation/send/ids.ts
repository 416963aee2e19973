/** Send ids and the ids of messages that live only in this window. */
import type { PersonaKey } from "../personas/personaTable.ts";

/** "GD-" and a whole number from 1000 to 9999, drawn uniformly. */
export const makeSendId = (random: () => number): string =>
  `GD-${1000 + Math.floor(random() * 9000)}`;

/** Nine random base-36 characters. */
export function randomSuffix(random: () => number): string {
  let text = "";
  while (text.length < 9) text += Math.floor(random() * 36).toString(36);
  return text;
}

export const userMessageId = (ms: number, random: () => number) =>
  `user-${ms}-${randomSuffix(random)}`;
export const placeholderId = (
  persona: PersonaKey,
  ms: number,
  random: () => number,
) => `placeholder-${persona}-${ms}-${randomSuffix(random)}`;
export const smartCardMessageId = (ms: number, random: () => number) =>
  `ai-smartcard-${ms}-${randomSuffix(random)}`;
