/**
 * What a maps prompt asks for: places of a category nearby (discovery), or
 * a route to one destination (navigation).
 */

export type MapsRequest =
  | { readonly mode: "discovery"; readonly category: string }
  | { readonly mode: "navigation"; readonly destination: string | null };

const NEARBY_WORDS = [
  "near me",
  "nearby",
  "nearest",
  "what's near",
  "whats near",
  "places near",
  "find near",
  "show near",
];

const NAVIGATION_LEADS = [
  "take me to",
  "directions to",
  "get directions to",
  "show directions to",
  "navigate to",
  "how do i get to",
  "where is",
  "maps for",
  "map for",
  "open maps for",
  "open map for",
  "show maps for",
  "show map for",
  "distance to",
  "how far to",
  "route to",
  "locate",
  "find",
];

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// The lead that appears first in the prompt wins; among leads starting at
// the same place, the longest.
const LEAD = new RegExp(
  `(?:${[...NAVIGATION_LEADS]
    .sort((a, b) => b.length - a.length)
    .map(escape)
    .join("|")})\\s+([\\p{L}\\p{N}\\s,.\\-]+)`,
  "iu",
);

export const PLACES_OF_INTEREST = "places of interest";

// Command words that say nothing about the place ("map route to louvre").
const COMMAND_WORD = /^\s*(?:maps?|location)\b[\s:]*/i;

export function mapsRequest(
  fullPrompt: string,
  targetCategory?: string,
): MapsRequest {
  if (targetCategory) return { mode: "discovery", category: targetCategory };
  const prompt = fullPrompt.replace(COMMAND_WORD, "");
  const lower = prompt.toLowerCase();
  if (
    NEARBY_WORDS.some((word) => lower.includes(word)) ||
    /^\s*search\s+\S/i.test(prompt)
  )
    return { mode: "discovery", category: nearbyCategory(prompt) };
  return { mode: "navigation", destination: destinationOf(prompt) };
}

export function destinationOf(prompt: string): string | null {
  const lead = LEAD.exec(prompt);
  const fromLead = lead?.[1]?.replace(/\?$/, "").trim();
  if (fromLead) return fromLead;
  const before = /^(.*?)\s*\b(?:directions|maps|map)\s*$/i.exec(prompt.trim());
  if (before?.[1]?.trim()) return before[1].trim();
  const whole = prompt.trim();
  return whole === "" ? null : whole;
}

const NEAR = String.raw`(?:nearby|near me|nearest)`;
const CATEGORY_RULES: readonly RegExp[] = [
  new RegExp(
    String.raw`(?:${NEAR}\s+)?\b(?:find|show|search|locate)\s+(?:${NEAR}\s+)?(.+?)(?:\s+${NEAR})?\s*$`,
    "i",
  ),
  new RegExp(
    String.raw`(?:(?:show|find)\s+)?\b(?:nearby|nearest)\s+(.+?)\s*$`,
    "i",
  ),
  new RegExp(String.raw`^(.+?)\s+(?:near me|nearby|nearest)\b`, "i"),
];

const LEADING_WORD = /^(?:for|of|a|an|the|some|any|all)\s+/i;
const NOTHING_IN_PARTICULAR = [
  "what's",
  "whats",
  "what",
  "something",
  "places",
];

export function nearbyCategory(prompt: string): string {
  const trimmed = prompt.trim();
  let category = trimmed.replace(
    new RegExp(String.raw`\b${NEAR}\b`, "gi"),
    " ",
  );
  for (const rule of CATEGORY_RULES) {
    const found = rule.exec(trimmed)?.[1]?.trim();
    if (found) {
      category = found;
      break;
    }
  }
  category = category
    .trim()
    .replace(LEADING_WORD, "")
    .replace(/\?$/, "")
    .trim();
  return category === "" ||
    NOTHING_IN_PARTICULAR.includes(category.toLowerCase())
    ? PLACES_OF_INTEREST
    : category;
}
