/**
 * One maps card's state and work: routes, nearby discovery, the chosen
 * place, the travel mode, and following the shared location context. Route
 * and discovery requests take numbers from one counter; after every awaited
 * step a request that is no longer the latest stops without a trace.
 */
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import { errorMessage, isAbort } from "../location/http.ts";
import {
  DEFAULT_LAT,
  DEFAULT_LON,
  type LocationContext,
  type LocationContextStore,
} from "../location/locationContext.ts";
import type { LookupCache } from "../location/lookupCache.ts";
import {
  coordinatesOf,
  textOf,
  type Nominatim,
} from "../location/nominatim.ts";
import type { TravelMode } from "./mapsText.ts";
import type { MapsRequest } from "./mapsPrompt.ts";
import type { RouteData, RouteQuestion, RouteSummary } from "./mapsServices.ts";
import {
  placesFromNominatim,
  placesFromOverpass,
  searchBox,
  viewboxText,
  type Centre,
  type Place,
} from "./places.ts";
import { overpassQuery, tagsFor } from "./tags.ts";

export interface Coords {
  readonly lat: number;
  readonly lon: number;
}

export interface MapsState {
  readonly mode: "navigation" | "discovery";
  readonly category: string;
  readonly from: string;
  readonly to: string;
  readonly travelMode: TravelMode;
  readonly origin: Coords | null;
  readonly destination: Coords | null;
  readonly originName: string;
  readonly destinationName: string;
  readonly distance: number;
  readonly duration: number;
  readonly routing: number;
  readonly routeError: string | null;
  readonly places: readonly Place[];
  readonly selectedId: string | null;
  readonly discovering: number;
  readonly discoveryError: string | null;
}

export interface MapsDeps {
  readonly context: LocationContextStore;
  readonly nominatim: Nominatim;
  readonly overpass: (query: string, signal: AbortSignal) => Promise<unknown[]>;
  readonly route: (
    question: RouteQuestion,
    signal?: AbortSignal,
  ) => Promise<RouteSummary>;
  readonly routes: Pick<LookupCache<RouteData>, "fresh" | "store">;
  readonly discoveries: Pick<LookupCache<Place[]>, "fresh" | "store">;
  readonly notify: (notice: NoticeInput) => void;
  readonly log?: (line: string, detail?: unknown) => void;
}

export const CURRENT_LOCATION = "Current Location";
const ROUTE_UNAVAILABLE = "Unable to calculate route at the moment.";
const DEFAULT_ORIGIN: Coords = { lat: DEFAULT_LAT, lon: DEFAULT_LON };

const INITIAL: MapsState = {
  mode: "navigation",
  category: "",
  from: CURRENT_LOCATION,
  to: "",
  travelMode: "driving",
  origin: null,
  destination: null,
  originName: "",
  destinationName: "",
  distance: 0,
  duration: 0,
  routing: 0,
  routeError: null,
  places: [],
  selectedId: null,
  discovering: 0,
  discoveryError: null,
};

/** Stops a request that is no longer the latest. */
class Superseded extends Error {}

export const contextSignature = (c: LocationContext) =>
  [c.latitude, c.longitude, c.source, c.formattedAddress].join("|");

export function createMapsController(deps: MapsDeps) {
  let state = INITIAL;
  let counter = 0;
  let running: AbortController | null = null;
  const listeners = new Set<() => void>();
  const log = deps.log ?? ((line, detail) => console.warn(line, detail));

  const set = (patch: Partial<MapsState>) => {
    state = { ...state, ...patch };
    listeners.forEach((listener) => listener());
  };
  const ticket = () => ++counter;
  const current = (n: number) => {
    if (n !== counter) throw new Superseded();
  };

  /** The route between known points, from the cache while fresh. */
  async function routeBetween(
    n: number,
    origin: Coords,
    originName: string,
    destination: Coords,
    destinationName: string,
    mode: TravelMode,
    signal?: AbortSignal,
  ): Promise<void> {
    const key = `${originName}_${destinationName}_${mode}`;
    const cached = deps.routes.fresh(key);
    if (cached) {
      set({
        origin: cached.originCoords,
        destination: cached.destCoords,
        distance: cached.distance,
        duration: cached.duration,
        originName: cached.originName,
        destinationName: cached.destinationName,
      });
      return;
    }
    let summary: RouteSummary | null = null;
    try {
      summary = await deps.route(
        {
          startLat: origin.lat,
          startLon: origin.lon,
          endLat: destination.lat,
          endLon: destination.lon,
          mode,
        },
        signal,
      );
    } catch (error) {
      if (isAbort(error)) throw error;
      log("Route request failed:", error);
    }
    // A route found is worth keeping even when a newer request took over.
    if (summary)
      deps.routes.store(key, {
        ...summary,
        originCoords: origin,
        destCoords: destination,
        originName,
        destinationName,
      });
    current(n);
    set({
      origin,
      destination,
      originName,
      destinationName,
      distance: summary?.distance ?? 0,
      duration: summary?.duration ?? 0,
      ...(summary ? {} : { routeError: ROUTE_UNAVAILABLE }),
    });
  }

  async function originFor(
    fromText: string,
    knownOrigin?: Coords,
  ): Promise<LocationContext> {
    if (knownOrigin)
      return deps.context.lookUp(fromText, "UserSelected", knownOrigin);
    if (fromText.trim().toLowerCase() === "current location") {
      try {
        return await deps.context.lookUp(CURRENT_LOCATION, "GPS");
      } catch {
        deps.notify({
          kind: "error",
          text: "Geolocation denied or timed out. Using default starting point.",
        });
        return deps.context.lookUp(
          "San Francisco, CA",
          "UserSelected",
          DEFAULT_ORIGIN,
        );
      }
    }
    try {
      return await deps.context.lookUp(fromText, "UserSelected");
    } catch {
      throw new Error(`Starting point "${fromText}" not found.`);
    }
  }

  /** Route from a typed or current place to a named destination. */
  async function route(
    fromText: string,
    toText: string,
    mode: TravelMode = state.travelMode,
    knownDestination?: Coords,
    knownOrigin?: Coords,
  ): Promise<void> {
    const n = ticket();
    set({ routing: state.routing + 1, routeError: null });
    try {
      const context = await originFor(fromText, knownOrigin);
      current(n);
      const origin = { lat: context.latitude, lon: context.longitude };
      const originName = context.formattedAddress || fromText;
      if (toText.trim() === "") throw new Error("No destination specified.");
      let destination = knownDestination;
      let destinationName = toText;
      if (!destination) {
        let results;
        try {
          results = await deps.nominatim.search({
            q: toText,
            format: "json",
            limit: 1,
          });
        } catch {
          throw new Error("Failed to reach destination geocoding service.");
        }
        current(n);
        const found = results[0];
        const coords = found ? coordinatesOf(found) : undefined;
        if (!found || !coords) {
          set({ destination: null, destinationName: "Location not found" });
          throw new Error(`Destination "${toText}" not found.`);
        }
        destination = coords;
        destinationName = textOf(found.display_name) ?? toText;
      }
      await routeBetween(
        n,
        origin,
        originName,
        destination,
        destinationName,
        mode,
      );
    } catch (error) {
      if (!(error instanceof Superseded) && n === counter)
        set({
          routeError: errorMessage(
            error,
            "Uplink to navigation services lost.",
          ),
        });
    } finally {
      set({ routing: state.routing - 1 });
    }
  }

  async function searchCentre(context: LocationContext): Promise<Centre> {
    const known =
      Number.isFinite(context.latitude) && Number.isFinite(context.longitude)
        ? { lat: context.latitude, lon: context.longitude }
        : undefined;
    if (context.source === "GPS" && known) return known;
    const query = context.postcode
      ? { postalcode: context.postcode }
      : context.locality
        ? { q: context.locality }
        : context.city
          ? { city: context.city }
          : undefined;
    if (!query) return DEFAULT_ORIGIN;
    if (known) return known;
    try {
      const [first] = await deps.nominatim.search(
        { ...query, format: "json", limit: 1 },
        { identify: true },
      );
      const coords = first ? coordinatesOf(first) : undefined;
      if (coords) return coords;
      log("Search centre not found; using the default place.");
    } catch (error) {
      log("Search centre look-up failed:", error);
    }
    return DEFAULT_ORIGIN;
  }

  async function findPlaces(
    category: string,
    centre: Centre,
    signal: AbortSignal,
  ): Promise<Place[]> {
    let overpassFailure: unknown = null;
    try {
      const elements = await deps.overpass(
        overpassQuery(tagsFor(category), centre.lat, centre.lon),
        signal,
      );
      const places = placesFromOverpass(elements, centre, category);
      if (places.length > 0) return places;
    } catch (error) {
      if (isAbort(error)) throw error;
      overpassFailure = error;
    }
    const box = searchBox(centre);
    try {
      const results = await deps.nominatim.search(
        {
          q: category.toLowerCase() === "coffee" ? "cafe" : category,
          lat: centre.lat,
          lon: centre.lon,
          viewbox: viewboxText(box),
          bounded: 1,
          format: "json",
          limit: 50,
          addressdetails: 1,
        },
        { identify: true, signal },
      );
      return placesFromNominatim(results, centre, box);
    } catch (error) {
      if (isAbort(error)) throw error;
      throw overpassFailure ?? new Error("Failed to reach discovery service.");
    }
  }

  async function discover(category: string): Promise<void> {
    running?.abort();
    const controller = new AbortController();
    running = controller;
    const n = ticket();
    set({ discovering: state.discovering + 1, discoveryError: null, category });
    try {
      const centre = await searchCentre(deps.context.get());
      current(n);
      const key = `${category}|${centre.lat.toFixed(3)},${centre.lon.toFixed(3)}`;
      const places =
        deps.discoveries.fresh(key) ??
        (await findPlaces(category, centre, controller.signal));
      current(n);
      if (places.length === 0) {
        deps.notify({
          kind: "error",
          text: `No nearby "${category}" locations were found. Keeping previous results.`,
        });
        set({
          discoveryError: `No nearby "${category}" locations were found.`,
        });
        return;
      }
      deps.discoveries.store(key, places);
      const nearest = places[0]!;
      set({
        places,
        selectedId: nearest.id,
        destination: { lat: nearest.lat, lon: nearest.lon },
        destinationName: nearest.name,
        to: nearest.name,
      });
      const from = deps.context.get();
      set({ routing: state.routing + 1, routeError: null });
      try {
        await routeBetween(
          n,
          centre,
          from.formattedAddress || CURRENT_LOCATION,
          { lat: nearest.lat, lon: nearest.lon },
          nearest.name,
          state.travelMode,
          controller.signal,
        );
      } finally {
        set({ routing: state.routing - 1 });
      }
    } catch (error) {
      if (error instanceof Superseded || isAbort(error) || n !== counter)
        return;
      set({
        discoveryError: errorMessage(error, "Failed to find nearby places."),
      });
    } finally {
      if (running === controller) running = null;
      set({ discovering: state.discovering - 1 });
    }
  }

  /** Routes again between the points already known, e.g. for a new travel mode. */
  async function reroute(mode: TravelMode): Promise<void> {
    const { origin, destination, originName, destinationName } = state;
    if (!origin || !destination) {
      if (state.to.trim())
        await route(state.from || CURRENT_LOCATION, state.to, mode);
      return;
    }
    const n = ticket();
    set({ routing: state.routing + 1, routeError: null });
    try {
      await routeBetween(
        n,
        origin,
        originName,
        destination,
        destinationName,
        mode,
      );
    } catch {
      // Superseded by a newer request.
    } finally {
      set({ routing: state.routing - 1 });
    }
  }

  return {
    get: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start(request: MapsRequest) {
      if (request.mode === "discovery") {
        set({ mode: "discovery" });
        void discover(request.category);
      } else if (request.destination) {
        set({
          mode: "navigation",
          to: request.destination,
          from: CURRENT_LOCATION,
        });
        void route(CURRENT_LOCATION, request.destination);
      } else {
        set({
          mode: "navigation",
          destinationName: "Location not found",
          routeError: "Destination not specified.",
        });
      }
    },
    setFrom: (from: string) => set({ from }),
    setTo: (to: string) => set({ to }),
    route: (from: string, to: string) => route(from, to),
    discover: () => discover(state.category),
    setTravelMode(mode: TravelMode) {
      set({ travelMode: mode });
      void reroute(mode);
    },
    choose(place: Place) {
      set({
        selectedId: place.id,
        destination: { lat: place.lat, lon: place.lon },
        destinationName: place.name,
        to: place.name,
      });
      const origin = state.origin ?? DEFAULT_ORIGIN;
      const n = ticket();
      set({ routing: state.routing + 1, routeError: null });
      void routeBetween(
        n,
        origin,
        state.originName || CURRENT_LOCATION,
        { lat: place.lat, lon: place.lon },
        place.name,
        state.travelMode,
      )
        .catch(() => undefined)
        .finally(() => set({ routing: state.routing - 1 }));
    },
    /** A change of the shared context: the card's origin follows it. */
    follow(context: LocationContext) {
      const origin = { lat: context.latitude, lon: context.longitude };
      set({
        origin,
        originName: context.formattedAddress || CURRENT_LOCATION,
        from:
          context.source === "GPS"
            ? CURRENT_LOCATION
            : context.formattedAddress,
      });
      if (state.mode === "discovery" && state.category)
        void discover(state.category);
      else if (state.mode === "navigation" && state.to.trim())
        void route(
          context.formattedAddress || CURRENT_LOCATION,
          state.to,
          state.travelMode,
          state.destination ?? undefined,
          origin,
        );
    },
    dispose() {
      running?.abort();
      counter += 1;
    },
  };
}

type MapsController = ReturnType<typeof createMapsController>;
