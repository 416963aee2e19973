/** Everything the world clock shows at one instant, as texts. */
import {
  fill,
  translate,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import type { CityRow } from "./cities.ts";
import {
  clockDate,
  clockTime,
  dayBadge,
  hoursApart,
  localOffsetMinutes,
  zoneOffsetMinutes,
  type ErrorLog,
} from "./zones.ts";

export interface ZoneBox {
  readonly label: string;
  readonly flag?: string;
  readonly time: string;
  readonly date: string;
  readonly badge?: "Tomorrow" | "Yesterday";
}

export interface ClockView {
  readonly local: ZoneBox;
  /** The asked city, or UTC when none was found. */
  readonly remote: ZoneBox;
  /** " Tokyo, Japan is 9 hours ahead of you." after "Time difference:". */
  readonly difference: string | null;
}

export const COMPARISON_ZONES: readonly Pick<
  CityRow,
  "name" | "timeZone" | "flag"
>[] = [
  { name: "Tokyo", timeZone: "Asia/Tokyo", flag: "🇯🇵" },
  { name: "London", timeZone: "Europe/London", flag: "🇬🇧" },
  { name: "New York", timeZone: "America/New_York", flag: "🇺🇸" },
  { name: "Paris", timeZone: "Europe/Paris", flag: "🇫🇷" },
  { name: "Sydney", timeZone: "Australia/Sydney", flag: "🇦🇺" },
];

export interface ClockOptions {
  /** Minutes east of UTC on this device; read from the device when absent. */
  readonly localOffset?: number;
  /** The device's zone for the local box; the device's own when absent. */
  readonly localZone?: string;
  readonly logError?: ErrorLog;
  /** The language of the texts and of the dates and times; English when absent. */
  readonly language?: string;
}

type Fill = (key: TextKey, values?: Record<string, string>) => string;

const filler =
  (language: string): Fill =>
  (key, values = {}) =>
    fill(translate(key, language), values);

/** "Tokyo, Japan is 9 hours ahead of you." in `language`. */
export function differenceLine(
  city: string,
  cityOffset: number,
  localOffset: number,
  language = "en",
): string {
  const text = filler(language);
  if (cityOffset === localOffset) return text("tool_clock_same", { city });
  const ahead = cityOffset > localOffset;
  const hours = hoursApart(cityOffset, localOffset);
  const key =
    hours === "1"
      ? ahead
        ? "tool_clock_ahead_hour"
        : "tool_clock_behind_hour"
      : ahead
        ? "tool_clock_ahead_hours"
        : "tool_clock_behind_hours";
  return text(key, { city, hours });
}

export function clockView(
  city: CityRow | null,
  now: Date,
  options: ClockOptions = {},
): ClockView {
  const localOffset = options.localOffset ?? localOffsetMinutes(now);
  const language = options.language ?? "en";
  const text = filler(language);
  const local: ZoneBox = {
    label: text("tool_clock_local"),
    time: clockTime(now, options.localZone, language),
    date: clockDate(now, options.localZone, language),
  };
  if (!city)
    return {
      local,
      remote: {
        label: text("tool_clock_utc"),
        time: `${clockTime(now, "UTC", language)} UTC`,
        date: clockDate(now, "UTC", language),
      },
      difference: null,
    };
  const offset = zoneOffsetMinutes(city.timeZone, now, options.logError);
  const badge = dayBadge(now, offset, localOffset);
  return {
    local,
    remote: {
      label: city.name,
      flag: city.flag,
      time: clockTime(now, city.timeZone, language),
      date: clockDate(now, city.timeZone, language),
      ...(badge ? { badge } : {}),
    },
    difference: ` ${differenceLine(city.name, offset, localOffset, language)}`,
  };
}

/** The comparison rows, less the found city's own (its name up to the first comma). */
export function comparisonRows(city: CityRow | null) {
  const own = city?.name.split(",")[0];
  return COMPARISON_ZONES.filter((zone) => zone.name !== own);
}
