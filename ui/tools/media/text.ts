/**
 * Text rules the media, news and sports look-ups share: one normal form for
 * comparing prompts with names, a whole-word test and a 0–1 similarity.
 */

const PUNCTUATION = /[.,/#!$%^&*;:{}=\-_`~()?–—]/g;

/** Lower case; punctuation to spaces; runs of whitespace to one; trimmed. */
export const normaliseText = (text: string): string =>
  text.toLowerCase().replace(PUNCTUATION, " ").replace(/\s+/g, " ").trim();

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// Letters and digits of any script are word characters, so "café" is a
// whole word and "cafés" does not hold it.
const patterns = new Map<string, RegExp>();
function wordPattern(phrase: string): RegExp {
  let pattern = patterns.get(phrase);
  if (!pattern) {
    if (patterns.size > 2000) patterns.clear();
    pattern = new RegExp(
      `(?<![\\p{L}\\p{N}_])${escape(phrase)}(?![\\p{L}\\p{N}_])`,
      "u",
    );
    patterns.set(phrase, pattern);
  }
  return pattern;
}

/** Whether `phrase` occurs in `text` between word boundaries, both normalised. */
export function hasWholeWord(text: string, phrase: string): boolean {
  const wanted = normaliseText(phrase);
  return wanted !== "" && wordPattern(wanted).test(normaliseText(text));
}

/** The same test on texts already in their final form (lower case, no normalising). */
export function hasWholeWordRaw(text: string, phrase: string): boolean {
  return phrase !== "" && wordPattern(phrase).test(text);
}

const words = (text: string) => (text === "" ? [] : text.split(" "));

/**
 * 0 to 1: 1 for equal texts; 0.5 plus half the length ratio when one holds
 * the other; else the share of the first text's words found in the second,
 * over the larger word count.
 */
export function textSimilarity(first: string, second: string): number {
  const a = normaliseText(first);
  const b = normaliseText(second);
  if (a === "" || b === "") return 0;
  if (a === b) return 1;
  if (a.includes(b) || b.includes(a)) {
    const [shorter, longer] = a.length < b.length ? [a, b] : [b, a];
    return 0.5 + 0.5 * (shorter.length / longer.length);
  }
  const aWords = words(a);
  const bWords = words(b);
  const inSecond = new Set(bWords);
  const shared = aWords.filter((word) => inSecond.has(word)).length;
  return shared / Math.max(aWords.length, bWords.length);
}
