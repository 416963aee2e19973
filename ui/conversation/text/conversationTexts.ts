/**
 * Interface texts of the personas and their settings, from the shared
 * language tables. The two mode-toggle tooltips have no table entry yet, so
 * their English texts stand in until one is added.
 */
import { readableKey, translate } from "../../foundation/i18n/translate.ts";

export const CONVERSATION_TEXTS_EN: Readonly<Record<string, string>> = {
  switch_to_single: "Switch to Single-Persona",
  switch_to_multi: "Switch to Multi-Persona",
};

export function conversationText(
  key: string,
  language: string,
  english: string | undefined = CONVERSATION_TEXTS_EN[key],
): string {
  const text = translate(key, language);
  return english !== undefined && text === readableKey(key) ? english : text;
}
