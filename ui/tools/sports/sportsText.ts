/** The sports card's wording that depends on the record. */

export function sportEmoji(sport: string): string {
  const s = sport.toLowerCase();
  if (s.includes("cricket")) return "🏏";
  if (s.includes("basket")) return "🏀";
  if (s.includes("soccer") || s.includes("football")) return "⚽";
  if (s.includes("baseball")) return "⚾";
  if (s.includes("tennis")) return "🎾";
  return "🏆";
}

/** A player tile's emoji: the sport's, or a person for sports without one. */
export function athleteEmoji(sport: string): string {
  const emoji = sportEmoji(sport);
  return emoji === "🏆" ? "👤" : emoji;
}

export const initials = (name: string): string =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .map((word) => word[0]!.toUpperCase())
    .slice(0, 3)
    .join("");

export function groupedNumber(text: string, locale?: string): string {
  const value = Number(text.replace(/[,\s]/g, ""));
  return text.trim() !== "" && Number.isFinite(value)
    ? value.toLocaleString(locale)
    : text;
}
