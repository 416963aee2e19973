/**
 * OpenStreetMap's Nominatim: forward and reverse look-ups, at most one
 * request a second from this window, each answer kept ten minutes (the
 * single-place answers across runs, the area searches for this run).
 */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { LOCAL_KEYS } from "../../foundation/storage/localKeys.ts";
import {
  createInFlight,
  createLookupCache,
  createMemoryCache,
  type LookupCache,
} from "./lookupCache.ts";
import {
  address,
  browserFetch,
  createThrottle,
  getJson,
  type FetchLike,
} from "./http.ts";

export const USER_AGENT = "GlimmetDenApp/1.0";

/** One result as the service writes it: coordinates are strings. */
export interface NominatimResult {
  readonly lat?: unknown;
  readonly lon?: unknown;
  readonly osm_id?: unknown;
  readonly name?: unknown;
  readonly display_name?: unknown;
  readonly type?: unknown;
  readonly class?: unknown;
  readonly address?: unknown;
}

export type Query = Readonly<Record<string, string | number>>;

export interface Nominatim {
  /** GET /search; `identify` sends the application's User-Agent. */
  search(
    query: Query,
    options?: { identify?: boolean; signal?: AbortSignal },
  ): Promise<NominatimResult[]>;
  /** GET /reverse for the coordinates, with address details. */
  reverse(lat: number, lon: number): Promise<NominatimResult>;
}

export interface NominatimDeps {
  readonly base?: string;
  readonly fetch?: FetchLike;
  /** Cache of answers about one place (forward with limit 1, reverse). */
  readonly placeCache?: Pick<LookupCache<unknown>, "fresh" | "store">;
  readonly gapMs?: number;
}

const isAnything = (value: unknown): value is unknown => value !== undefined;

export const placesCache = createLookupCache<unknown>({
  name: LOCAL_KEYS.placesCache.name,
  isData: isAnything,
  readError: "Error reading places cache",
  writeError: "Error writing places cache",
});

const asList = (answer: unknown): NominatimResult[] =>
  Array.isArray(answer)
    ? answer.filter(
        (item): item is NominatimResult =>
          typeof item === "object" && item !== null,
      )
    : [];

export function createNominatim(deps: NominatimDeps = {}): Nominatim {
  const base = deps.base ?? deploymentSettings.outside.nominatim;
  const fetcher = deps.fetch ?? browserFetch;
  const placeCache = deps.placeCache ?? placesCache;
  const areaCache = createMemoryCache<unknown>();
  const throttled = createThrottle(deps.gapMs ?? 1000);
  const once = createInFlight();

  function cached(
    url: string,
    init: RequestInit,
    cache: Pick<LookupCache<unknown>, "fresh" | "store">,
  ): Promise<unknown> {
    const hit = cache.fresh(url);
    if (hit !== undefined) return Promise.resolve(hit);
    return once(url, () =>
      throttled(() => getJson(fetcher, url, init)).then((answer) => {
        cache.store(url, answer);
        return answer;
      }),
    );
  }

  return {
    async search(query, options = {}) {
      const url = address(base, "/search", query);
      const init: RequestInit = {
        ...(options.identify ? { headers: { "User-Agent": USER_AGENT } } : {}),
        ...(options.signal ? { signal: options.signal } : {}),
      };
      const cache = "viewbox" in query ? areaCache : placeCache;
      return asList(await cached(url, init, cache));
    },
    async reverse(lat, lon) {
      const url = address(base, "/reverse", {
        lat,
        lon,
        format: "json",
        addressdetails: 1,
      });
      const answer = await cached(
        url,
        { headers: { "User-Agent": USER_AGENT } },
        placeCache,
      );
      return typeof answer === "object" && answer !== null
        ? (answer as NominatimResult)
        : {};
    },
  };
}

export const nominatim: Nominatim = createNominatim();

function numeric(value: unknown): number | undefined {
  if (typeof value === "number")
    return Number.isFinite(value) ? value : undefined;
  if (typeof value !== "string" || value.trim() === "") return undefined;
  const parsed = Number(value);
  return Number.isFinite(parsed) ? parsed : undefined;
}

/** A result's coordinates as numbers, when both are finite. */
export function coordinatesOf(
  result: NominatimResult,
): { lat: number; lon: number } | undefined {
  const lat = numeric(result.lat);
  const lon = numeric(result.lon);
  return lat !== undefined && lon !== undefined ? { lat, lon } : undefined;
}

export const textOf = (value: unknown): string | undefined =>
  typeof value === "string" && value.trim() !== "" ? value : undefined;
