/** The time tunnel's three lists of days and the pinned days' rules. */
import { addDays, daysBetween, isDayText } from "./days.ts";

export const RECENT_COUNT = 10;
export const MAX_RANGE_DAYS = 30;

/** Today and the nine days before it, newest first. */
export function recentDays(today: string): string[] {
  return Array.from({ length: RECENT_COUNT }, (_, i) => addDays(today, -i));
}

/**
 * The days from `start` to `end`, at most the first 30 of them, newest
 * first; nothing unless both are real days and start ≤ end.
 */
export function rangeDays(start: string, end: string): string[] {
  if (!isDayText(start) || !isDayText(end)) return [];
  const span = daysBetween(start, end);
  if (span < 0) return [];
  const count = Math.min(span + 1, MAX_RANGE_DAYS);
  return Array.from({ length: count }, (_, i) => addDays(start, count - 1 - i));
}

/** The pinned days, each once, newest first. */
export function pinnedDays(pins: readonly string[]): string[] {
  return [...new Set(pins)].sort().reverse();
}

/** `pins` with `day` added; unchanged for a day that is not real or already pinned. */
export function withPin(pins: readonly string[], day: string): string[] {
  if (!isDayText(day) || pins.includes(day)) return [...pins];
  return [...pins, day];
}

export function withoutPin(pins: readonly string[], day: string): string[] {
  return pins.filter((pin) => pin !== day);
}

/** "Gold" days: the two legendary milestones of any year. */
export const isGoldDay = (day: string): boolean =>
  day.endsWith("-01-28") || day.endsWith("-06-07");
