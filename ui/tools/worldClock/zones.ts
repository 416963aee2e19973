/**
 * Zone offsets and the clock's texts. A city's offset is its wall-clock time
 * read back as UTC, less the instant itself, in whole minutes.
 */

const partsFormats = new Map<string, Intl.DateTimeFormat>();
const failedZones = new Set<string>();

function wallClockFormat(timeZone: string): Intl.DateTimeFormat {
  let format = partsFormats.get(timeZone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
    partsFormats.set(timeZone, format);
  }
  return format;
}

export type ErrorLog = (message: string, error: unknown) => void;

/**
 * Minutes east of UTC in `timeZone` at `now`; 0 when the zone cannot be
 * formatted, logged once per zone (the clock asks every second).
 */
export function zoneOffsetMinutes(
  timeZone: string,
  now: Date,
  logError: ErrorLog = console.error,
): number {
  try {
    const parts: Record<string, number> = {};
    for (const part of wallClockFormat(timeZone).formatToParts(now))
      if (part.type !== "literal") parts[part.type] = Number(part.value);
    const asUtc = Date.UTC(
      parts.year!,
      parts.month! - 1,
      parts.day!,
      parts.hour! % 24,
      parts.minute!,
      parts.second!,
    );
    const wholeSecond = Math.floor(now.getTime() / 1000) * 1000;
    return Math.round((asUtc - wholeSecond) / 60_000);
  } catch (error) {
    if (!failedZones.has(timeZone)) {
      failedZones.add(timeZone);
      logError("Error calculating timezone offset minutes:", error);
    }
    return 0;
  }
}

/** The device's offset, minutes east of UTC. */
export const localOffsetMinutes = (now: Date): number =>
  -now.getTimezoneOffset();

const timeFormats = new Map<string, Intl.DateTimeFormat>();
const dateFormats = new Map<string, Intl.DateTimeFormat>();
const cached = (
  cache: Map<string, Intl.DateTimeFormat>,
  timeZone: string | undefined,
  options: Intl.DateTimeFormatOptions,
) => {
  const key = timeZone ?? "";
  let format = cache.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      ...options,
      ...(timeZone ? { timeZone } : {}),
    });
    cache.set(key, format);
  }
  return format;
};

/** "03:04:05 PM" in the zone (the device's when none). */
export function clockTime(now: Date, timeZone?: string): string {
  try {
    return cached(timeFormats, timeZone, {
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
      hour12: true,
    }).format(now);
  } catch {
    // An unknown zone reads as UTC, as its offset does.
    return clockTime(now, "UTC");
  }
}

/** "Mon, Jan 5, 2026" in the zone (the device's when none). */
export function clockDate(now: Date, timeZone?: string): string {
  try {
    return cached(dateFormats, timeZone, {
      weekday: "short",
      month: "short",
      day: "numeric",
      year: "numeric",
    }).format(now);
  } catch {
    return clockDate(now, "UTC");
  }
}

/** The weekday (0–6) at the given offset from UTC. */
export function weekdayAt(now: Date, offsetMinutes: number): number {
  return new Date(now.getTime() + offsetMinutes * 60_000).getUTCDay();
}

/** "Tomorrow" or "Yesterday" when the city's weekday differs from ours. */
export function dayBadge(
  now: Date,
  cityOffset: number,
  localOffset: number,
): "Tomorrow" | "Yesterday" | null {
  if (weekdayAt(now, cityOffset) === weekdayAt(now, localOffset)) return null;
  return cityOffset > localOffset ? "Tomorrow" : "Yesterday";
}

/** "9 hours ahead of you", "1 hour behind you", "5.5 hours ahead of you". */
export function differenceText(
  cityOffset: number,
  localOffset: number,
): string {
  if (cityOffset === localOffset) return "the same time as your local time";
  const hours = Math.abs(cityOffset - localOffset) / 60;
  const amount = Number.isInteger(hours)
    ? String(hours)
    : String(Math.round(hours * 10) / 10);
  return [
    amount,
    hours === 1 ? "hour" : "hours",
    cityOffset > localOffset ? "ahead of" : "behind",
    "you",
  ].join(" ");
}
