/**
 * Which city a time prompt asks about: every keyword of every row that
 * stands as a whole word in the prompt is a match, and the best one wins.
 */
import { CITY_TIMES, type CityRow } from "./cities.ts";

/** Words that name no place, even where a row lists them ("in" is India's). */
const STOP_WORDS = new Set([
  "in",
  "at",
  "on",
  "to",
  "of",
  "for",
  "near",
  "from",
  "around",
  "by",
  "the",
  "current",
  "time",
  "what",
  "is",
  "now",
]);

export function normaliseTimePrompt(prompt: string): string {
  return prompt
    .toLowerCase()
    .replace(/[?,!.;:\-_()[\]{}"'`]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

interface Match {
  readonly row: CityRow;
  readonly index: number;
  readonly keyword: string;
  /** A keyword longer than 3 characters names its place for sure. */
  readonly complete: boolean;
}

/** Complete matches first, then longer keywords, named countries, longer names, table order. */
function better(a: Match, b: Match): number {
  return (
    Number(b.complete) - Number(a.complete) ||
    b.keyword.length - a.keyword.length ||
    Number(b.row.name.includes(",")) - Number(a.row.name.includes(",")) ||
    b.row.name.length - a.row.name.length ||
    a.index - b.index
  );
}

export function findCity(
  prompt: string,
  rows: readonly CityRow[] = CITY_TIMES,
): CityRow | null {
  // Padded with spaces, a whole word is " word " in the text.
  const text = ` ${normaliseTimePrompt(prompt)} `;
  const matches: Match[] = [];
  rows.forEach((row, index) => {
    for (const keyword of row.keywords) {
      if (STOP_WORDS.has(keyword) || !text.includes(` ${keyword} `)) continue;
      matches.push({ row, index, keyword, complete: keyword.length > 3 });
    }
  });
  return matches.sort(better)[0]?.row ?? null;
}
