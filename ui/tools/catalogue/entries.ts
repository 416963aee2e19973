/**
 * The eight tool cards a prompt's first word can select, in catalogue order.
 * Every keyword belongs to one entry only, so a first word selects at most
 * one card; the resolver still handles a shared word should one appear.
 */
import type { CardEntry, Catalogue, Evaluation } from "./types.ts";

const NUM = String.raw`\d+(?:\.\d+)?`;
// (?<!\d) starts a number only where a run of digits starts, which keeps the
// search linear in the prompt's length.
const CALCULATION_PATTERNS: readonly RegExp[] = [
  new RegExp(
    String.raw`(?<!\d)${NUM}\s*(?:multiplied by|divided by|times|plus|minus|[xX×÷+\-*/%])\s*${NUM}`,
    "i",
  ),
  /sqrt\s*\(?\s*\d+/i,
  /(?<!\d)\d+\s*percent\s*of\s*\d+/i,
  /(?<!\d)\d+\s*%\s*of\s*\d+/i,
];

export const hasCalculationPattern = (prompt: string): boolean =>
  CALCULATION_PATTERNS.some((pattern) => pattern.test(prompt));

const quoted = (text: string) => `"${text}"`;
const sure = (resolverLabel: string): Evaluation => ({
  confidenceScore: 0.95,
  resolverLabel,
});

const CALCULATOR_KEYWORDS = [
  "calc",
  "calculator",
  "math",
  "sqrt",
  "evaluate",
] as const;

const TIME_LABEL_CITIES = ["Tokyo", "London", "New York", "Paris", "Sydney"];

/** Where a weather prompt asks about; the weather card supplies the rule. */
export type PlaceRule = (prompt: string) => string | null;

export function createCatalogue(
  options: { weatherPlace?: PlaceRule } = {},
): Catalogue {
  const entries: CardEntry[] = [
    {
      id: "calculator",
      name: "Calculator",
      cardType: "Calculator",
      icon: "🧮",
      primaryKeyword: "calc",
      exampleUsage: "calc 15% of 200",
      keywords: CALCULATOR_KEYWORDS,
      evaluate(prompt) {
        if (hasCalculationPattern(prompt))
          return sure("🧮 Solve mathematical expression");
        const lower = prompt.toLowerCase();
        return CALCULATOR_KEYWORDS.some((k) => lower.includes(k))
          ? { confidenceScore: 0.85, resolverLabel: "🧮 Calculator Solver" }
          : null;
      },
    },
    {
      id: "time",
      name: "Time",
      cardType: "Time",
      icon: "⏰",
      primaryKeyword: "time",
      exampleUsage: "time in tokyo",
      keywords: ["time", "clock", "timezone"],
      evaluate(prompt) {
        const lower = prompt.toLowerCase();
        const city =
          TIME_LABEL_CITIES.find((c) => lower.includes(c.toLowerCase())) ??
          "Local";
        return sure(`⏰ Current Time (${city})`);
      },
    },
    {
      id: "weather",
      name: "Weather",
      cardType: "Weather",
      icon: "🌤️",
      primaryKeyword: "weather",
      exampleUsage: "weather tomorrow",
      keywords: ["weather", "forecast", "temperature"],
      evaluate: (prompt) =>
        sure(
          `🌤 Weather Forecast for ${options.weatherPlace?.(prompt) ?? "San Francisco"}`,
        ),
    },
    {
      id: "maps",
      name: "Maps",
      cardType: "Maps",
      icon: "🗺️",
      primaryKeyword: "map",
      exampleUsage: "map search coffee",
      keywords: [
        "map",
        "maps",
        "location",
        "directions",
        "navigate",
        "nearby",
        "where",
      ],
      evaluate: (prompt) =>
        sure(`🗺 Navigation & Directions: ${quoted(prompt)}`),
    },
    {
      id: "music",
      name: "Music",
      cardType: "Music",
      icon: "🎵",
      primaryKeyword: "music",
      exampleUsage: "music play believer",
      keywords: [
        "music",
        "play",
        "song",
        "artist",
        "album",
        "tune",
        "playlist",
      ],
      evaluate: (prompt) =>
        sure(
          `🎵 Play ${quoted(prompt.replace(/^(?:music|play|song)\s*/i, ""))}`,
        ),
    },
    {
      id: "movies",
      name: "Movie",
      cardType: "Movies",
      icon: "🎬",
      primaryKeyword: "movie",
      exampleUsage: "movie recommend sci-fi",
      keywords: [
        "movie",
        "movies",
        "film",
        "films",
        "cinema",
        "showtime",
        "trailer",
      ],
      evaluate: (prompt) => sure(`🎬 Movie Info for ${quoted(prompt)}`),
    },
    {
      id: "news",
      name: "News",
      cardType: "News",
      icon: "📰",
      primaryKeyword: "news",
      exampleUsage: "news latest world",
      keywords: ["news", "headline", "headlines", "newspaper"],
      evaluate: (prompt) => sure(`📰 Latest News on ${quoted(prompt)}`),
    },
    {
      id: "sports",
      name: "Sports",
      cardType: "Sports",
      icon: "🏆",
      primaryKeyword: "sports",
      exampleUsage: "sports score real madrid",
      keywords: [
        "sports",
        "sport",
        "score",
        "scores",
        "fixture",
        "match",
        "standings",
      ],
      evaluate: (prompt) => sure(`🏆 Sports Info for ${quoted(prompt)}`),
    },
  ];
  return entries;
}
