/**
 * Calendar arithmetic on day texts "YYYY-MM-DD". The days themselves are
 * the device's local days (foundation/dates/localDate.ts), the rule the
 * whole UI counts by; stepping between them is pure calendar arithmetic, so
 * it never depends on the time zone or on daylight-saving shifts.
 */
const DAY_MS = 86_400_000;
const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Days since 1970-01-01 for a real calendar day, else undefined. */
function dayNumber(text: string): number | undefined {
  const m = DAY_TEXT.exec(text);
  if (!m) return undefined;
  const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const ms = Date.UTC(year, month - 1, day);
  const back = new Date(ms);
  // Date.UTC rolls 2026-02-30 over into March: such a day does not exist.
  if (back.getUTCMonth() !== month - 1 || back.getUTCDate() !== day)
    return undefined;
  return ms / DAY_MS;
}

const textOf = (n: number): string =>
  new Date(n * DAY_MS).toISOString().slice(0, 10);

export const isDayText = (text: string): boolean =>
  dayNumber(text) !== undefined;

/** `text` moved by `days` calendar days; `text` must be a real day. */
export function addDays(text: string, days: number): string {
  const n = dayNumber(text);
  if (n === undefined) throw new RangeError(`not a calendar day: ${text}`);
  return textOf(n + days);
}

/** Whole days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: string, to: string): number {
  const a = dayNumber(from);
  const b = dayNumber(to);
  if (a === undefined || b === undefined)
    throw new RangeError(`not calendar days: ${from}, ${to}`);
  return b - a;
}

/** Weekday 0 (Sunday) to 6 of a real day. */
export function weekdayOf(text: string): number {
  return new Date(addDays(text, 0) + "T00:00:00Z").getUTCDay();
}

/** "Mon", "lun.", ... of a day in `locale`. */
export function shortWeekday(text: string, locale?: string): string {
  return new Date(text + "T12:00:00Z").toLocaleDateString(locale, {
    weekday: "short",
    timeZone: "UTC",
  });
}

/** The day as the device's locale writes dates. */
export function localeDay(text: string, locale?: string): string {
  return new Date(text + "T12:00:00Z").toLocaleDateString(locale, {
    timeZone: "UTC",
  });
}
