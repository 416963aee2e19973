/**
 * The UI's one rule for "which day": the day on the device's own calendar
 * (local time), written "YYYY-MM-DD". Today's events, the visit log and the
 * daily page all count days this way, so they agree around midnight.
 */

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

/** The local calendar day of `moment` as "YYYY-MM-DD". */
export function localDateText(moment: Date): string {
  return `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

/** The local clock time of `moment` as "HH:MM". */
export function localTimeText(moment: Date): string {
  return `${pad(moment.getHours())}:${pad(moment.getMinutes())}`;
}

/**
 * Local midnight at the start of a "YYYY-MM-DD" day, optionally at a local
 * "HH:MM"; undefined when either text is not a real date or time.
 */
export function atLocalDay(day: string, time = "00:00"): Date | undefined {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  const t = /^(\d{2}):(\d{2})$/.exec(time);
  if (!d || !t) return undefined;
  const [year, month, date] = [Number(d[1]), Number(d[2]), Number(d[3])];
  const [hours, minutes] = [Number(t[1]), Number(t[2])];
  if (hours > 23 || minutes > 59) return undefined;
  const moment = new Date(year, month - 1, date, hours, minutes);
  // new Date rolls 2026-02-30 over into March: such a day does not exist.
  return moment.getFullYear() === year &&
    moment.getMonth() === month - 1 &&
    moment.getDate() === date
    ? moment
    : undefined;
}

/** The same local clock time `days` calendar days later (DST-safe). */
export function addLocalDays(moment: Date, days: number): Date {
  const next = new Date(moment);
  next.setDate(next.getDate() + days);
  return next;
}
