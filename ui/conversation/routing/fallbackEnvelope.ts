/**
 * The reply stored when a persona's route failed: a JSON object with a fixed
 * key order, its error text cut so the message record stays small.
 */
import type { PersonaKey } from "../personas/personaTable.ts";

export const ERROR_LIMIT = 4_000;
export const TRUNCATION_MARKER =
  "\n...[Error Truncated to avoid Firestore size limits]...";

export interface FallbackEnvelope {
  readonly isDevDebug: true;
  readonly persona: string;
  readonly errorMessage: string;
  readonly funnyFallback: string;
}

export function cutErrorMessage(text: string): string {
  return text.length > ERROR_LIMIT
    ? text.slice(0, ERROR_LIMIT) + TRUNCATION_MARKER
    : text;
}

export function fallbackEnvelope(
  persona: PersonaKey | string,
  errorMessage: string,
  funnyFallback: string,
): string {
  const envelope: FallbackEnvelope = {
    isDevDebug: true,
    persona,
    errorMessage: cutErrorMessage(errorMessage),
    funnyFallback,
  };
  return JSON.stringify(envelope);
}

/** The message of anything thrown, or its text form. */
export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return String(error);
  } catch {
    return "Unknown Error";
  }
}
