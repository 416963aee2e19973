/** Words and signs a person types for arithmetic, rewritten as operators. */
import { NUM } from "./solution.ts";

const REWRITES: readonly [RegExp, string][] = [
  [/\bmultiplied by\b/gi, "*"],
  [/\bdivided by\b/gi, "/"],
  [/\btimes\b/gi, "*"],
  [/\bplus\b/gi, "+"],
  [/\bminus\b/gi, "-"],
  [/×/g, "*"],
  [/÷/g, "/"],
  // "7 x 12" and "7x12" are products; "2x + 3" keeps its variable.
  [new RegExp(String.raw`(?<!\d)(${NUM})\s*[xX]\s*(${NUM})`, "g"), "$1 * $2"],
];

export function normalise(prompt: string): string {
  return REWRITES.reduce(
    (text, [pattern, replacement]) => text.replace(pattern, replacement),
    prompt.trim(),
  );
}

/** The normalised prompt without its command word and the spaces after it. */
export function withoutCommandWord(normalised: string): string {
  return normalised.replace(/^\S+\s*/, "");
}
