/**
 * Record times to milliseconds for sorting. Database times count in whole
 * seconds (their fraction is ignored); device-clock times of records not yet
 * confirmed are parsed as dates; anything unreadable counts as 0.
 */
import type { RecordTime } from "./types.ts";

const hasSeconds = (value: unknown): value is { seconds: number } =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as { seconds?: unknown }).seconds === "number";

export function toMillis(value: RecordTime | null | undefined): number {
  if (value === null || value === undefined) return 0;
  if (hasSeconds(value)) return Math.trunc(value.seconds) * 1000;
  const parsed =
    value instanceof Date
      ? value.getTime()
      : typeof value === "number"
        ? new Date(value).getTime()
        : Date.parse(value);
  return Number.isFinite(parsed) ? parsed : 0;
}
