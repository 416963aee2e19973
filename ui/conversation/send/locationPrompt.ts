/**
 * Prompts that ask about places: answered with a permission notice while map
 * data is off. A phrase counts only as whole words ("atm" is not in
 * "atmosphere", "park" not in "sparkle"); a phrase ending in a noun also
 * takes its plural ("restaurants", "gas stations").
 */

export const MAP_KEYWORDS = [
  "google map",
  "navigation",
  "street view",
  "map data",
  "route to",
  "locate",
  "where is",
  "near me",
  "nearest",
  "find a",
  "nearby",
  "address of",
  "directions to",
  "park",
  "restaurant",
  "hospital",
  "museum",
  "pharmacy",
  "hotel",
  "airport",
  "mall",
  "gym",
  "bank",
  "atm",
  "café",
  "cafe",
  "show me on map",
  "show me a",
  "distance to",
  "how far is",
  "how do i get to",
  "coordinates for",
  "location of",
  "gas station",
  "parking",
  "cinema",
  "school",
  "university",
  "grocery",
  "supermarket",
  "bakery",
  "store",
  "shop",
  "stadium",
  "library",
  "church",
  "mosque",
  "temple",
] as const;

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function phrasePattern(phrase: string): string {
  const words = phrase.split(/\s+/);
  const last = words[words.length - 1] ?? "";
  const body = words.map(escape).join("\\s+");
  return last.length >= 3 ? `${body}(?:e?s)?` : body;
}

// Letters and digits of any script are word characters, so "café" ends
// where a word ends and "cafés" is its plural.
const MAP_PHRASES = new RegExp(
  `(?<![\\p{L}\\p{N}_])(?:${MAP_KEYWORDS.map(phrasePattern).join("|")})(?![\\p{L}\\p{N}_])`,
  "iu",
);

/** Whether the prompt holds one of the map phrases as whole words. */
export const holdsMapPhrase = (prompt: string): boolean =>
  MAP_PHRASES.test(prompt);

export function isLocationPrompt(
  prompt: string,
  isMovieRequest: (prompt: string) => boolean,
): boolean {
  return holdsMapPhrase(prompt) && !isMovieRequest(prompt);
}
