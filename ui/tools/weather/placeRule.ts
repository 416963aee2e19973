/**
 * Where a weather prompt asks about: the letters and spaces after "weather"
 * (or "forecast", "temperature") and an optional "in", "for" or "at", else
 * those right before it. Day words name no place ("weather tomorrow" asks
 * about here), so they are dropped; nothing left means the device position.
 */

const WEATHER_WORD =
  /(?<![\p{L}\p{N}])(?:weather|forecast|temperature)(?![\p{L}\p{N}])/iu;
const LEADING =
  /^\s*(?:(?:weather|forecast|temperature|in|for|at)(?![\p{L}])\s*)*/iu;
const LETTERS_AFTER = /^[\p{L}\s]*/u;
const LETTERS_BEFORE = /[\p{L}\s]*$/u;

const DAY_WORDS = [
  "today",
  "tomorrow",
  "tonight",
  "yesterday",
  "now",
  "right now",
  "currently",
  "this week",
  "next week",
  "this weekend",
  "weekend",
  "this morning",
  "this afternoon",
  "this evening",
  "later",
  "monday",
  "tuesday",
  "wednesday",
  "thursday",
  "friday",
  "saturday",
  "sunday",
] as const;

const DAY_PATTERN = new RegExp(
  `(?<![\\p{L}])(?:${[...DAY_WORDS]
    .sort((a, b) => b.length - a.length)
    .map((w) => w.replace(/ /g, "\\s+"))
    .join("|")})(?![\\p{L}])`,
  "giu",
);

function clean(text: string): string {
  return text
    .replace(DAY_PATTERN, " ")
    .replace(WEATHER_WORD, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^(?:in|for|at)(?:\s+|$)/i, "")
    .replace(/\s(?:in|for|at|on)$/i, "")
    .trim();
}

/** The place a weather prompt names, or null for the device position. */
export function weatherPlace(prompt: string): string | null {
  const match = WEATHER_WORD.exec(prompt);
  if (!match) return null;
  const after = prompt
    .slice(match.index + match[0].length)
    .replace(LEADING, "");
  const placeAfter = clean(LETTERS_AFTER.exec(after)?.[0] ?? "");
  if (placeAfter) return placeAfter;
  const before = prompt.slice(0, match.index);
  const placeBefore = clean(LETTERS_BEFORE.exec(before)?.[0] ?? "");
  return placeBefore || null;
}
