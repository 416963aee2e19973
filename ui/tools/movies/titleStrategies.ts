/**
 * The queries a film title is tried with, in order, each only once: the
 * title as typed, normalised, without punctuation, and without a subtitle
 * after a colon or a hyphen. And how an OMDb search hit is scored against
 * the query.
 */
import { normaliseText } from "../media/text.ts";

export interface Strategy {
  readonly name: string;
  readonly query: string;
}

export const withoutPunctuation = (text: string): string =>
  text
    .replace(/[^\p{L}\p{N}_ ]/gu, " ")
    .replace(/\s+/g, " ")
    .trim();

export function titleStrategies(title: string): Strategy[] {
  const candidates: Strategy[] = [
    { name: "Exact Title", query: title.trim() },
    { name: "Normalized Title", query: normaliseText(title) },
    { name: "Punctuation Removed", query: withoutPunctuation(title) },
  ];
  if (title.includes(":"))
    candidates.push({
      name: "Subtitle Removed (Colon)",
      query: title.slice(0, title.indexOf(":")).trim(),
    });
  if (title.includes("-"))
    candidates.push({
      name: "Subtitle Removed (Hyphen)",
      query: title.slice(0, title.indexOf("-")).trim(),
    });
  const seen = new Set<string>();
  return candidates.filter(({ query }) => {
    if (query === "" || seen.has(query)) return false;
    seen.add(query);
    return true;
  });
}

export interface SearchHit {
  readonly Title?: unknown;
  readonly Year?: unknown;
  readonly imdbID?: unknown;
  readonly Type?: unknown;
}

const TYPE_POINTS: Readonly<Record<string, number>> = {
  movie: 15,
  series: -25,
  game: -35,
};

/** Points of an OMDb search hit for a query; 35 or more is a usable hit. */
export function scoreHit(query: string, hit: SearchHit): number {
  const q = normaliseText(query);
  const a = normaliseText(typeof hit.Title === "string" ? hit.Title : "");
  if (a === "") return 0;
  let score = 0;
  if (q === a) score += 100;
  else if (a.startsWith(q) || q.startsWith(a)) score += 85;
  else if (a.includes(q) || q.includes(a)) score += 70;
  const qWords = q === "" ? [] : q.split(" ");
  const aWords = new Set(a === "" ? [] : a.split(" "));
  const shared = qWords.filter((word) => aWords.has(word)).length;
  if (shared > 0)
    score += Math.round((shared / Math.max(qWords.length, aWords.size)) * 40);
  score += TYPE_POINTS[typeof hit.Type === "string" ? hit.Type : ""] ?? 0;
  const year = /(?<![\p{L}\p{N}_])(?:19|20)\d\d(?![\p{L}\p{N}_])/u.exec(q);
  if (year && typeof hit.Year === "string" && hit.Year.includes(year[0]))
    score += 50;
  return score;
}

export const USABLE_HIT = 35;
export const TITLE_SIMILARITY = 0.35;
