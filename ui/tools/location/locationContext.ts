/**
 * The UI-wide record of the person's place, which the maps cards follow.
 * The start-up resolve from the device position waits for the first card
 * that needs a place, so no position prompt appears at every start. A
 * card's own look-ups (a route's origin) go through `lookUp`, which leaves
 * the shared record alone, so cards cannot set each other off.
 */
import type { DevicePosition } from "./devicePosition.ts";
import { devicePosition } from "./sharedPosition.ts";
import {
  coordinatesOf,
  nominatim as sharedNominatim,
  textOf,
  type Nominatim,
  type NominatimResult,
} from "./nominatim.ts";

export type LocationSource = "GPS" | "UserSelected";

export interface LocationContext {
  readonly latitude: number;
  readonly longitude: number;
  readonly formattedAddress: string;
  readonly locality?: string | undefined;
  readonly city?: string | undefined;
  readonly state?: string | undefined;
  readonly country?: string | undefined;
  readonly postcode?: string | undefined;
  /** The device's time zone, not the place's. */
  readonly timezone: string;
  readonly source: LocationSource;
}

export const DEFAULT_LAT = 37.7749;
export const DEFAULT_LON = -122.4194;

export const INITIAL_CONTEXT: LocationContext = {
  latitude: DEFAULT_LAT,
  longitude: DEFAULT_LON,
  formattedAddress: "San Francisco, CA",
  locality: "Downtown",
  city: "San Francisco",
  state: "California",
  country: "United States",
  postcode: "94103",
  timezone: "America/Los_Angeles",
  source: "GPS",
};

type AddressParts = Pick<
  LocationContext,
  "locality" | "city" | "state" | "country" | "postcode"
>;

const first = (
  address: Record<string, unknown>,
  keys: readonly string[],
): string | undefined =>
  keys.map((key) => textOf(address[key])).find((v) => v !== undefined);

/** The context's address parts from a Nominatim `address` object. */
export function addressParts(address: unknown): AddressParts {
  if (typeof address !== "object" || address === null) return {};
  const a = address as Record<string, unknown>;
  return {
    locality: first(a, [
      "suburb",
      "neighbourhood",
      "locality",
      "city_district",
      "quarter",
    ]),
    city: first(a, ["city", "town", "village", "municipality"]),
    state: first(a, ["state", "province", "county"]),
    country: first(a, ["country"]),
    postcode: first(a, ["postcode"]),
  };
}

const deviceZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;

const coordsText = (lat: number, lon: number) =>
  `Coords: ${lat.toFixed(4)}, ${lon.toFixed(4)}`;

export interface LocationContextStore {
  get(): LocationContext;
  subscribe(listener: () => void): () => void;
  update(fields: Partial<LocationContext>): void;
  /** Computes a context, makes it the shared one and returns it. */
  resolve(
    query: string,
    source: LocationSource,
    forced?: { lat: number; lon: number },
  ): Promise<LocationContext>;
  /** The same computation, for one card's own use: nothing is shared. */
  lookUp(
    query: string,
    source: LocationSource,
    forced?: { lat: number; lon: number },
  ): Promise<LocationContext>;
  /**
   * The start-up resolve from the device position, run once when first
   * needed; settles when it has ended, however it ended.
   */
  start(): Promise<void>;
}

export interface LocationContextDeps {
  readonly nominatim?: Nominatim;
  readonly position?: DevicePosition;
  readonly log?: (line: string) => void;
}

export function createLocationContext(
  deps: LocationContextDeps = {},
): LocationContextStore {
  const places = deps.nominatim ?? sharedNominatim;
  const position = deps.position ?? devicePosition;
  const log = deps.log ?? ((line: string) => console.warn(line));
  let context = INITIAL_CONTEXT;
  let started: Promise<void> | undefined;
  const listeners = new Set<() => void>();

  const publish = (next: LocationContext) => {
    context = next;
    listeners.forEach((listener) => listener());
    return next;
  };

  const fromResult = (
    result: NominatimResult | undefined,
    lat: number,
    lon: number,
    fallbackAddress: string,
    source: LocationSource,
  ): LocationContext => ({
    latitude: lat,
    longitude: lon,
    formattedAddress: textOf(result?.display_name) ?? fallbackAddress,
    ...(result ? addressParts(result.address) : {}),
    timezone: deviceZone(),
    source,
  });

  async function lookUp(
    query: string,
    source: LocationSource,
    forced?: { lat: number; lon: number },
  ): Promise<LocationContext> {
    if (source === "GPS") {
      const { lat, lon } = forced ?? (await position.get());
      const result = await places.reverse(lat, lon).catch((error: unknown) => {
        console.warn("Reverse geocoding failed:", error);
        return undefined;
      });
      return fromResult(result, lat, lon, coordsText(lat, lon), source);
    }
    if (forced) {
      const result = await places
        .reverse(forced.lat, forced.lon)
        .catch((error: unknown) => {
          console.warn("Reverse geocoding failed:", error);
          return undefined;
        });
      return fromResult(result, forced.lat, forced.lon, query, source);
    }
    let results: NominatimResult[];
    try {
      results = await places.search(
        { q: query, format: "json", limit: 1, addressdetails: 1 },
        { identify: true },
      );
    } catch {
      throw new Error("Geocoding service unavailable.");
    }
    const found = results[0];
    const coords = found ? coordinatesOf(found) : undefined;
    if (!found || !coords) throw new Error(`Location "${query}" not found.`);
    return fromResult(found, coords.lat, coords.lon, query, source);
  }

  return {
    get: () => context,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    update: (fields) => void publish({ ...context, ...fields }),
    resolve: async (query, source, forced) =>
      publish(await lookUp(query, source, forced)),
    lookUp,
    start() {
      started ??= lookUp("Current Location", "GPS").then(
        (context) => void publish(context),
        () =>
          log(
            "[LOCATION CONTEXT] Initialization via GPS failed or denied, using defaults.",
          ),
      );
      return started;
    },
  };
}
