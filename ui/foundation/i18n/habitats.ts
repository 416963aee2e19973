/**
 * The language habitats the language chooser offers. Coverage and size are
 * display values; a habitat without its own text table shows English
 * through the lookup's fallback.
 */

export const COVERAGE_AREAS = [
  "chat",
  "smartCards",
  "settings",
  "helpCenter",
  "askTheArmy",
  "devilMode",
  "ghost",
  "daily",
] as const;
export type CoverageArea = (typeof COVERAGE_AREAS)[number];

export interface Habitat {
  readonly languageCode: string;
  readonly displayName: string;
  readonly nativeName: string;
  readonly flag: string;
  readonly coveragePercentage: number;
  readonly downloadSize: string;
  /** 1–5 stars per area. */
  readonly coverageBreakdown: Readonly<Record<CoverageArea, number>>;
}

/** Stars per area in COVERAGE_AREAS order. */
function stars(...values: number[]): Record<CoverageArea, number> {
  return Object.fromEntries(
    COVERAGE_AREAS.map((area, i) => [area, values[i] ?? 3]),
  ) as Record<CoverageArea, number>;
}

const row = (
  languageCode: string,
  displayName: string,
  nativeName: string,
  flag: string,
  coveragePercentage: number,
  downloadSize: string,
  breakdown: Record<CoverageArea, number>,
): Habitat => ({
  languageCode,
  displayName,
  nativeName,
  flag,
  coveragePercentage,
  downloadSize,
  coverageBreakdown: breakdown,
});

export const HABITATS: readonly Habitat[] = [
  row(
    "en",
    "English",
    "English (US)",
    "🇺🇸",
    100,
    "0.0 MB",
    stars(5, 5, 5, 5, 5, 5, 5, 5),
  ),
  row(
    "hi",
    "Hindi",
    "हिन्दी",
    "🇮🇳",
    92,
    "1.8 MB",
    stars(5, 4, 5, 4, 4, 3, 3, 4),
  ),
  row(
    "ja",
    "Japanese",
    "日本語",
    "🇯🇵",
    98,
    "2.2 MB",
    stars(5, 5, 5, 5, 4, 4, 4, 5),
  ),
  row(
    "ko",
    "Korean",
    "한국어",
    "🇰🇷",
    94,
    "2.0 MB",
    stars(5, 4, 5, 4, 4, 4, 3, 4),
  ),
  row(
    "zh",
    "Chinese",
    "简体中文",
    "🇨🇳",
    96,
    "2.1 MB",
    stars(5, 5, 5, 4, 4, 4, 4, 5),
  ),
  row(
    "es",
    "Spanish",
    "Español",
    "🇪🇸",
    98,
    "2.3 MB",
    stars(5, 5, 5, 5, 5, 4, 4, 5),
  ),
  row(
    "fr",
    "French",
    "Français",
    "🇫🇷",
    97,
    "2.2 MB",
    stars(5, 5, 5, 5, 4, 4, 4, 5),
  ),
  row(
    "de",
    "German",
    "Deutsch",
    "🇩🇪",
    97,
    "2.4 MB",
    stars(5, 5, 5, 4, 5, 4, 4, 5),
  ),
  row(
    "it",
    "Italian",
    "Italiano",
    "🇮🇹",
    91,
    "1.9 MB",
    stars(5, 4, 4, 4, 4, 3, 3, 4),
  ),
  row(
    "ru",
    "Russian",
    "Русский",
    "🇷🇺",
    90,
    "2.5 MB",
    stars(5, 4, 4, 4, 3, 3, 3, 4),
  ),
  row(
    "pt",
    "Portuguese",
    "Português",
    "🇧🇷",
    93,
    "2.0 MB",
    stars(5, 4, 5, 4, 4, 3, 4, 4),
  ),
  row(
    "ar",
    "Arabic",
    "العربية",
    "🇦🇪",
    89,
    "2.1 MB",
    stars(4, 4, 4, 4, 3, 3, 3, 4),
  ),
  row("th", "Thai", "ไทย", "🇹🇭", 88, "1.9 MB", stars(4, 4, 4, 3, 3, 3, 3, 4)),
  row(
    "vi",
    "Vietnamese",
    "Tiếng Việt",
    "🇻🇳",
    87,
    "1.8 MB",
    stars(4, 4, 4, 3, 3, 3, 3, 3),
  ),
  row(
    "id",
    "Indonesian",
    "Bahasa Indonesia",
    "🇮🇩",
    89,
    "1.7 MB",
    stars(4, 4, 4, 4, 3, 3, 3, 4),
  ),
  row(
    "tl",
    "Filipino",
    "Tagalog / Filipino",
    "🇵🇭",
    88,
    "1.7 MB",
    stars(4, 4, 4, 3, 3, 3, 3, 4),
  ),
  row(
    "tr",
    "Turkish",
    "Türkçe",
    "🇹🇷",
    90,
    "1.9 MB",
    stars(5, 4, 4, 4, 3, 3, 3, 4),
  ),
];

export function findHabitat(code: string): Habitat | undefined {
  return HABITATS.find((h) => h.languageCode === code);
}

/** Installed when stored as installed or when it is the current language. */
export function isInstalled(
  habitat: Habitat,
  installed: readonly string[],
  current: string,
): boolean {
  return (
    habitat.languageCode === current || installed.includes(habitat.languageCode)
  );
}

/** Case-insensitive substring match on display name, native name or code. */
export function filterHabitats(
  query: string,
  habitats: readonly Habitat[] = HABITATS,
): Habitat[] {
  const needle = query.trim().toLowerCase();
  return habitats.filter((h) =>
    [h.displayName, h.nativeName, h.languageCode].some((text) =>
      text.toLowerCase().includes(needle),
    ),
  );
}

/** 5 stars at 98% or more, 4 at 92%, 3 at 85%, else 2. */
export function coverageStars(percentage: number): number {
  if (percentage >= 98) return 5;
  if (percentage >= 92) return 4;
  if (percentage >= 85) return 3;
  return 2;
}

export function starText(count: number): string {
  return "★".repeat(count) + "☆".repeat(5 - count);
}

export const BAR_CELLS = 12;

/** "█" per filled cell, "░" per empty one, the filled share rounded to whole cells. */
export function progressBar(percentage: number): string {
  const share = Math.min(100, Math.max(0, percentage)) / 100;
  const filled = Math.round(share * BAR_CELLS);
  return "█".repeat(filled) + "░".repeat(BAR_CELLS - filled);
}

export interface NavigatorLanguages {
  readonly language?: string;
  readonly languages?: readonly string[];
}

/** The browser's language (or its first preferred one, or "en"), lower-cased. */
export function deviceLanguage(nav: NavigatorLanguages | undefined): string {
  return (nav?.language || nav?.languages?.[0] || "en").toLowerCase();
}

/** The first habitat, in catalogue order, whose code is a prefix of the device language. */
export function matchDeviceLanguage(
  language: string,
  habitats: readonly Habitat[] = HABITATS,
): Habitat | undefined {
  return habitats.find((h) => language.startsWith(h.languageCode));
}
