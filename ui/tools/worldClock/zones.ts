/**
 * Zone offsets and the clock's texts. A city's offset is its wall-clock time
 * read back as UTC, less the instant itself, in whole minutes. Offsets only
 * change on whole minutes, so each zone's is worked out once a minute and
 * the texts of every tick come from plain arithmetic on it: twenty clocks
 * on one ticker cost no more than twenty small string builds a second.
 */

import { normaliseLanguage } from "../../foundation/i18n/translate.ts";

const partsFormats = new Map<string, Intl.DateTimeFormat>();
const offsets = new Map<string, { minute: number; offset: number }>();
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

function readOffset(timeZone: string, now: Date, logError: ErrorLog): number {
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
    // Logged once per zone: the clock asks every second.
    if (!failedZones.has(timeZone)) {
      failedZones.add(timeZone);
      logError("Error calculating timezone offset minutes:", error);
    }
    return 0;
  }
}

/** Minutes east of UTC in `timeZone` at `now`; 0 when the zone cannot be formatted. */
export function zoneOffsetMinutes(
  timeZone: string,
  now: Date,
  logError: ErrorLog = console.error,
): number {
  const minute = Math.floor(now.getTime() / 60_000);
  const known = offsets.get(timeZone);
  if (known?.minute === minute) return known.offset;
  const offset = readOffset(timeZone, now, logError);
  offsets.set(timeZone, { minute, offset });
  return offset;
}

/** The device's offset, minutes east of UTC. */
export const localOffsetMinutes = (now: Date): number =>
  -now.getTimezoneOffset();

/** The zone's offset; the device's when no zone is named. */
const offsetIn = (now: Date, timeZone?: string) =>
  timeZone === undefined
    ? localOffsetMinutes(now)
    : timeZone === "UTC"
      ? 0
      : zoneOffsetMinutes(timeZone, now);

/** The wall clock at `offset` minutes east of UTC, read through the UTC getters. */
const wallClock = (now: Date, offset: number) =>
  new Date(now.getTime() + offset * 60_000);

const two = (n: number) => String(n).padStart(2, "0");
const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const MONTHS = [
  "Jan",
  "Feb",
  "Mar",
  "Apr",
  "May",
  "Jun",
  "Jul",
  "Aug",
  "Sep",
  "Oct",
  "Nov",
  "Dec",
];

type Kind = "time" | "date";

const LOCALE_OPTIONS: Readonly<Record<Kind, Intl.DateTimeFormatOptions>> = {
  time: { hour: "2-digit", minute: "2-digit", second: "2-digit" },
  date: { weekday: "short", month: "short", day: "numeric", year: "numeric" },
};

const localeFormats = new Map<string, Intl.DateTimeFormat | null>();

/**
 * The locale's format for the shifted wall clock, which is read as UTC; null
 * for English (the hand-built texts below) or a code Intl does not know.
 */
function localeFormat(
  language: string,
  kind: Kind,
): Intl.DateTimeFormat | null {
  const code = normaliseLanguage(language);
  if (code === "en") return null;
  const key = `${code} ${kind}`;
  let format = localeFormats.get(key);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat(code, {
        ...LOCALE_OPTIONS[kind],
        timeZone: "UTC",
      });
    } catch {
      format = null;
    }
    localeFormats.set(key, format);
  }
  return format;
}

/**
 * "03:04:05 PM" (US English, 12-hour) in the zone, the device's when none;
 * the language's own form ("15:04:05" in Japanese) otherwise.
 */
export function clockTime(
  now: Date,
  timeZone?: string,
  language = "en",
): string {
  const at = wallClock(now, offsetIn(now, timeZone));
  const format = localeFormat(language, "time");
  if (format) return format.format(at);
  const hour = at.getUTCHours();
  return `${two(hour % 12 || 12)}:${two(at.getUTCMinutes())}:${two(at.getUTCSeconds())} ${hour < 12 ? "AM" : "PM"}`;
}

/**
 * "Mon, Jan 5, 2026" in the zone, the device's when none; the language's own
 * form ("2026年1月5日(月)" in Japanese) otherwise.
 */
export function clockDate(
  now: Date,
  timeZone?: string,
  language = "en",
): string {
  const at = wallClock(now, offsetIn(now, timeZone));
  const format = localeFormat(language, "date");
  if (format) return format.format(at);
  return `${WEEKDAYS[at.getUTCDay()]}, ${MONTHS[at.getUTCMonth()]} ${at.getUTCDate()}, ${at.getUTCFullYear()}`;
}

/** The weekday (0–6) at the given offset from UTC. */
export function weekdayAt(now: Date, offsetMinutes: number): number {
  return wallClock(now, offsetMinutes).getUTCDay();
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

/** The hours between two offsets, to one decimal: "9", "5.5". */
export function hoursApart(cityOffset: number, localOffset: number): string {
  const hours = Math.abs(cityOffset - localOffset) / 60;
  return Number.isInteger(hours)
    ? String(hours)
    : String(Math.round(hours * 10) / 10);
}
