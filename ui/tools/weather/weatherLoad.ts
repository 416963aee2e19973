/**
 * One load of the weather card: the place (device position or a name),
 * the cached record while fresh, else the forecast; when the service fails,
 * this place's own earlier record with its age — never another place's, and
 * nothing for a name the service does not know.
 */
import type { DevicePosition } from "../location/devicePosition.ts";
import {
  createLookupCache,
  type LookupCache,
} from "../location/lookupCache.ts";
import { LOCAL_KEYS } from "../../foundation/storage/localKeys.ts";
import {
  buildWeatherRecord,
  CityNotFound,
  isWeatherRecord,
  type ForecastAnswer,
  type Place,
  type WeatherRecord,
} from "./forecast.ts";

export const DEFAULT_PLACE = "San Francisco";
export const CURRENT_LOCATION = "Current Location";

export interface WeatherRequest {
  /** The place's name; the default place when absent. */
  readonly place: string | null;
  readonly usePosition: boolean;
}

export type WeatherOutcome =
  | { readonly kind: "live"; readonly record: WeatherRecord }
  | { readonly kind: "cached"; readonly record: WeatherRecord }
  | {
      readonly kind: "offline";
      readonly record: WeatherRecord;
      readonly ageMs: number;
      readonly error: string;
    }
  | { readonly kind: "failed"; readonly error: string };

export interface WeatherLoadDeps {
  readonly position: DevicePosition;
  readonly geocode: (name: string) => Promise<Place>;
  readonly forecast: (place: {
    lat: number;
    lon: number;
  }) => Promise<ForecastAnswer>;
  readonly records: LookupCache<WeatherRecord>;
  /** Places found by name, so a reopened card asks nothing. */
  readonly places: LookupCache<unknown>;
  readonly now?: () => number;
  readonly log?: (line: string, detail?: unknown) => void;
}

export const weatherCache = createLookupCache<WeatherRecord>({
  name: LOCAL_KEYS.weatherCache.name,
  isData: isWeatherRecord,
  readError: "Error reading weather cache",
  writeError: "Error writing weather cache",
});

export const positionKey = (lat: number, lon: number) =>
  `geo:${lat.toFixed(3)},${lon.toFixed(3)}`;

const isPlace = (value: unknown): value is Place =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as Place).lat === "number" &&
  typeof (value as Place).lon === "number" &&
  typeof (value as Place).name === "string";

const placeKey = (name: string) => `geocode:${name.trim().toLowerCase()}`;

export async function loadWeather(
  request: WeatherRequest,
  deps: WeatherLoadDeps,
): Promise<WeatherOutcome> {
  const now = deps.now ?? Date.now;
  const log = deps.log ?? ((line, detail) => console.warn(line, detail));
  const name = request.place?.trim() || DEFAULT_PLACE;
  let key: string | undefined;
  let shown = name;
  let place: { lat: number; lon: number } | undefined;
  try {
    if (request.usePosition) {
      try {
        place = await deps.position.get();
        key = positionKey(place.lat, place.lon);
        shown = CURRENT_LOCATION;
      } catch (error) {
        log("Shared geolocation failed or denied, using city search.", error);
      }
    }
    if (!place) {
      const known = deps.places.fresh(placeKey(name));
      const found = isPlace(known) ? known : await deps.geocode(name);
      if (!isPlace(known)) deps.places.store(placeKey(name), found);
      place = found;
      key = found.name;
      shown = found.name;
    }
    const cached = deps.records.fresh(key!);
    if (cached) return { kind: "cached", record: cached };
    const record = buildWeatherRecord(await deps.forecast(place), shown);
    deps.records.store(key!, record);
    return { kind: "live", record };
  } catch (error) {
    log("Live weather fetch error", error);
    const message =
      error instanceof Error && error.message
        ? error.message
        : "Weather update failed.";
    if (error instanceof CityNotFound)
      return { kind: "failed", error: message };
    const keptPlace = deps.places.kept(placeKey(name))?.data;
    const fallbackKey =
      key ?? (isPlace(keptPlace) ? keptPlace.name : undefined);
    const kept = fallbackKey ? deps.records.kept(fallbackKey) : undefined;
    return kept
      ? {
          kind: "offline",
          record: kept.data,
          ageMs: now() - kept.timestamp,
          error: message,
        }
      : { kind: "failed", error: message };
  }
}
