/**
 * Open-Meteo: the place of a name (geocoding) and the forecast of a place,
 * turned into the weather record the card shows and caches.
 */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import {
  address,
  browserFetch,
  getJson,
  StatusError,
  type FetchLike,
} from "../location/http.ts";
import { weatherCondition } from "./conditions.ts";

export interface HourlyEntry {
  readonly time: string;
  readonly temp: number;
  readonly code: number;
}

export interface DailyEntry {
  readonly day: string;
  readonly tempMax: number;
  readonly tempMin: number;
  readonly code: number;
}

export interface WeatherRecord {
  readonly city: string;
  readonly temp: number;
  readonly feelsLike: number;
  readonly humidity: number;
  readonly windSpeed: number;
  readonly chanceOfRain: number;
  readonly conditionLabel: string;
  readonly conditionCode: number;
  readonly conditionPhrase: string;
  readonly sunrise: string;
  readonly sunset: string;
  readonly hourly: readonly HourlyEntry[];
  readonly weekly: readonly DailyEntry[];
}

export const isWeatherRecord = (value: unknown): value is WeatherRecord =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as WeatherRecord).city === "string" &&
  typeof (value as WeatherRecord).temp === "number" &&
  Array.isArray((value as WeatherRecord).hourly) &&
  Array.isArray((value as WeatherRecord).weekly);

const INVALID_ANSWER = "Invalid response format from weather service.";

/** A failed status or an unreachable service reads the same to the person. */
function serviceFailure(error: unknown): Error {
  if (error instanceof SyntaxError) return new Error(INVALID_ANSWER);
  if (error instanceof StatusError || error instanceof TypeError)
    return new Error("Unable to contact weather service.");
  return error instanceof Error ? error : new Error(String(error));
}

export interface Place {
  readonly lat: number;
  readonly lon: number;
  readonly name: string;
}

/** Open-Meteo geocoding: the first result for the name. */
export async function geocodeCity(
  name: string,
  deps: { fetch?: FetchLike; base?: string } = {},
): Promise<Place> {
  const answer = await getJson(
    deps.fetch ?? browserFetch,
    address(
      deps.base ?? deploymentSettings.outside.openMeteoGeocoding,
      "/v1/search",
      { name, count: 1, language: "en", format: "json" },
    ),
  ).catch((error: unknown) => {
    throw serviceFailure(error);
  });
  const results = (answer as { results?: unknown } | null)?.results;
  const first: unknown = Array.isArray(results) ? results[0] : undefined;
  const found = first as
    | {
        latitude?: unknown;
        longitude?: unknown;
        name?: unknown;
        admin1?: unknown;
      }
    | undefined;
  if (
    !found ||
    typeof found.latitude !== "number" ||
    typeof found.longitude !== "number"
  )
    throw new CityNotFound(name);
  const shown = typeof found.name === "string" ? found.name : name;
  return {
    lat: found.latitude,
    lon: found.longitude,
    name:
      typeof found.admin1 === "string" && found.admin1
        ? `${shown}, ${found.admin1}`
        : shown,
  };
}

/** The name is no place the service knows: no cached record stands in for it. */
export class CityNotFound extends Error {
  constructor(name: string) {
    super(`City "${name}" not found`);
    this.name = "CityNotFound";
  }
}

const FORECAST_QUERY = {
  current:
    "temperature_2m,relative_humidity_2m,apparent_temperature,precipitation,weather_code,wind_speed_10m",
  hourly: "temperature_2m,weather_code,precipitation_probability",
  daily:
    "weather_code,temperature_2m_max,temperature_2m_min,sunrise,sunset,precipitation_probability_max",
  timezone: "auto",
} as const;

export interface ForecastAnswer {
  readonly current: Record<string, unknown>;
  readonly hourly: Record<string, unknown>;
  readonly daily: Record<string, unknown>;
}

const isBlock = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export async function fetchForecast(
  place: { lat: number; lon: number },
  deps: { fetch?: FetchLike; base?: string } = {},
): Promise<ForecastAnswer> {
  let answer: unknown;
  try {
    answer = await getJson(
      deps.fetch ?? browserFetch,
      address(
        deps.base ?? deploymentSettings.outside.openMeteo,
        "/v1/forecast",
        {
          latitude: place.lat,
          longitude: place.lon,
          ...FORECAST_QUERY,
        },
      ),
    );
  } catch (error) {
    throw serviceFailure(error);
  }
  const a = answer as Partial<ForecastAnswer> | null;
  if (!a || !isBlock(a.current) || !isBlock(a.hourly) || !isBlock(a.daily))
    throw new Error(INVALID_ANSWER);
  return a as ForecastAnswer;
}

const list = (block: Record<string, unknown>, key: string): unknown[] => {
  const value = block[key];
  return Array.isArray(value) ? value : [];
};
const num = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;

/** "…T07:04" → "7:04 AM"; a value without the time part is shown as it is. */
export function twelveHour(value: string): string {
  const match = /T(\d{2}):(\d{2})/.exec(value);
  if (!match) return value;
  const hour = Number(match[1]);
  const shown = hour % 12 === 0 ? 12 : hour % 12;
  return `${shown}:${match[2]} ${hour < 12 ? "AM" : "PM"}`;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** The weekday of a calendar date "YYYY-MM-DD", whatever the device's zone. */
export function weekdayOf(date: string): string {
  const day = new Date(`${date.slice(0, 10)}T00:00:00Z`).getUTCDay();
  return WEEKDAYS[day] ?? date;
}

/**
 * The hourly strip starts at the place's current hour: the hourly times are
 * local to the place, and so is `current.time`.
 */
export function hourlyStart(
  times: readonly unknown[],
  currentTime: unknown,
): number {
  if (typeof currentTime !== "string" || currentTime.length < 13) return 0;
  const hour = currentTime.slice(0, 13);
  const index = times.findIndex(
    (t) => typeof t === "string" && t.startsWith(hour),
  );
  return index < 0 ? 0 : index;
}

function hourText(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const raw = /T(\d{2}:\d{2})/.exec(value)?.[1];
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return raw;
  return date.toLocaleTimeString(undefined, {
    hour: "2-digit",
    minute: "2-digit",
    hour12: false,
  });
}

export function buildWeatherRecord(
  answer: ForecastAnswer,
  city: string,
): WeatherRecord {
  const { current, hourly, daily } = answer;
  const temp = Math.round(num(current.temperature_2m) ?? 0);
  const code = num(current.weather_code) ?? 0;
  const condition = weatherCondition(code);
  const sunrise = list(daily, "sunrise")[0];
  const sunset = list(daily, "sunset")[0];

  const times = list(hourly, "time");
  const start = hourlyStart(times, current.time);
  const hourlyTemps = list(hourly, "temperature_2m");
  const hourlyCodes = list(hourly, "weather_code");
  const strip = [0, 2, 4, 6].map((step) => {
    const i = start + step;
    return {
      time: hourText(times[i]) ?? `+${step}h`,
      temp: Math.round(num(hourlyTemps[i]) ?? temp),
      code: num(hourlyCodes[i]) ?? 0,
    };
  });

  const maxes = list(daily, "temperature_2m_max");
  const mins = list(daily, "temperature_2m_min");
  const dayCodes = list(daily, "weather_code");
  const weekly = list(daily, "time").map((date, i) => ({
    day: typeof date === "string" ? weekdayOf(date) : "",
    tempMax: Math.round(num(maxes[i]) ?? temp),
    tempMin: Math.round(num(mins[i]) ?? temp),
    code: num(dayCodes[i]) ?? 0,
  }));

  return {
    city,
    temp,
    feelsLike: Math.round(num(current.apparent_temperature) ?? temp),
    humidity: num(current.relative_humidity_2m) ?? 0,
    windSpeed: num(current.wind_speed_10m) ?? 0,
    chanceOfRain: num(list(daily, "precipitation_probability_max")[0]) ?? 0,
    conditionLabel: condition.label,
    conditionCode: code,
    conditionPhrase: condition.phrase,
    sunrise: typeof sunrise === "string" ? twelveHour(sunrise) : "06:00 AM",
    sunset: typeof sunset === "string" ? twelveHour(sunset) : "08:00 PM",
    hourly: strip,
    weekly,
  };
}
