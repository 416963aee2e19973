/**
 * The system instruction every model request carries: personality, devil
 * paragraph, sensors paragraph, the user's badges and three style lines.
 * Nothing else (no date, language or account name) goes into it.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import { PERSONALITIES } from "./personalities.ts";
import {
  FIELD_DEFAULTS,
  type EmojiUsage,
  type ResponseLength,
  type Tone,
  type TurnSettings,
  type UserLocation,
} from "./personaSettings.ts";

export const LENGTH_LINES: Readonly<Record<ResponseLength, string>> = {
  short: "Keep your responses extremely brief (max 2 sentences).",
  medium: "Keep your responses concise but informative.",
  long: "Provide detailed and exhaustive responses.",
};

export const EMOJI_LINES: Readonly<Record<EmojiUsage, string>> = {
  none: "Do NOT use emojis at all.",
  some: "Use emojis sparingly for emphasis.",
  heavy: "Use emojis frequently and energetically.",
};

export const TONE_LINES: Readonly<Record<Tone, string>> = {
  professional: "Maintain a professional, polished, and safe tone.",
  quirky: "Be quirky, strange, and slightly unpredictable.",
  stoic: "Be calm, logical, and emotionally detached.",
  aggressive: "Be bold, intense, and highly assertive.",
};

export const DEVIL_PARAGRAPH =
  "CRITICAL: The system is in DEVIL MODE. Your personality is corrupted, sinister, and glitchy. Do not break character. HOWEVER, if your sensors (search tool) are active, you MUST still provide factual data for locations, grounded in reality. Combine technical accuracy with your glitchy persona.";

export const SENSORS_OFF =
  "Real-time Google Search/location sensors are currently disabled. If (and ONLY if) the user specifically asks for real-time/live internet data (such as today's weather, real-time stock prices, or live nearby places), politely warn them that real-time sensors are offline. For all normal questions, general knowledge, greetings, or conversational queries, answer normally and directly using your internal knowledge base, and do NOT mention anything about offline sensors or being blind to physical reality.";

const locatedBlock = (location: UserLocation): string =>
  [
    `CRITICAL: The user's EXACT CURRENT COORDINATES are Lat: ${location.lat}, Lng: ${location.lng}. `,
    "You MUST use these coordinates as the absolute center point for all 'nearby', 'nearest', or local queries. ",
    "NEVER default to 'famous' results if they are further away than the actual nearest match. ",
    "If the user asks for a park, find the one with the shortest distance to these specific coordinates.",
  ].join("\n");

const BLIND_BLOCK =
  "WARNING: Your geolocation sensors are currently BLIND. You can search globally but not center precisely on the user's current city unless they specify it.";

const SENSORS_ON_TAIL = [
  "When the user asks for locations or local services, you MUST use the search tool. Always provide the precise address, the distance from the user if possible, and a direct Google Maps link. ",
  'IMPORTANT: Only use the search tool if the user explicitly asks for info about a place, "nearby" services, or if you need to verify facts about a location mentioned in a way that implies a request for data (e.g., "Where is it?", "Is it open?"). ',
  'If the user is just making a statement like "The new park is fun!", respond conversationally and do NOT trigger a search unless they follow up with a specific question. Be a conversationalist first, a locator second.',
  "DO NOT HALLUCINATE DIRECTIONS. Use real-time data only. Use markdown links.",
].join("\n");

export function sensorsParagraph(
  searchEnabled: boolean | undefined,
  location: UserLocation | null | undefined,
): string {
  if (!searchEnabled) return SENSORS_OFF;
  const block = location ? locatedBlock(location) : BLIND_BLOCK;
  return `Real-time sensors (Google Search) are ACTIVE. \n${block}\n${SENSORS_ON_TAIL}`;
}

export function badgeParagraph(badges: readonly string[] | undefined): string {
  return badges && badges.length > 0
    ? `The user has earned the following badges: ${badges.join(", ")}. Acknowledge these status symbols if appropriate to your persona.`
    : "The user has not earned any badges yet.";
}

/** Pure: the same persona and settings always give the same text. */
export function buildSystemInstruction(
  persona: PersonaKey,
  settings?: TurnSettings | null,
): string {
  const personality = PERSONALITIES[persona];
  if (!settings) return personality.normal;
  const scary = settings.scaryMode === true;
  const length = settings.responseLength ?? FIELD_DEFAULTS.responseLength;
  const emoji = settings.emojiUsage ?? FIELD_DEFAULTS.emojiUsage;
  const tone = settings.tone ?? FIELD_DEFAULTS.tone;
  return [
    scary ? personality.devil : personality.normal,
    "\n\n",
    scary ? DEVIL_PARAGRAPH : "",
    "\n",
    sensorsParagraph(settings.searchEnabled, settings.userLocation),
    "\n\n",
    "USER DISCOVERIES:",
    "\n",
    "- ",
    badgeParagraph(settings.unlockedBadges),
    "\n\n",
    "USER PREFERENCES:",
    "\n",
    "- ",
    LENGTH_LINES[length],
    "\n",
    "- ",
    EMOJI_LINES[emoji],
    "\n",
    "- ",
    TONE_LINES[tone],
  ].join("");
}
