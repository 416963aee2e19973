/**
 * The outside services behind the maps card: Overpass for nearby places,
 * Nominatim as its fallback, and the API service's route endpoint.
 */
import { cloud } from "../../foundation/cloud/index.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { LOCAL_KEYS } from "../../foundation/storage/localKeys.ts";
import {
  browserFetch,
  getJson,
  StatusError,
  type FetchLike,
} from "../location/http.ts";
import { createLookupCache } from "../location/lookupCache.ts";
import type { TravelMode } from "./mapsText.ts";

export interface RouteSummary {
  readonly distance: number;
  readonly duration: number;
}

export interface RouteData extends RouteSummary {
  readonly originCoords: { lat: number; lon: number };
  readonly destCoords: { lat: number; lon: number };
  readonly originName: string;
  readonly destinationName: string;
}

const isCoords = (v: unknown): v is { lat: number; lon: number } =>
  typeof v === "object" &&
  v !== null &&
  typeof (v as { lat: unknown }).lat === "number" &&
  typeof (v as { lon: unknown }).lon === "number";

export const isRouteData = (value: unknown): value is RouteData =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as RouteData).distance === "number" &&
  typeof (value as RouteData).duration === "number" &&
  isCoords((value as RouteData).originCoords) &&
  isCoords((value as RouteData).destCoords) &&
  typeof (value as RouteData).originName === "string" &&
  typeof (value as RouteData).destinationName === "string";

export const routeCache = createLookupCache<RouteData>({
  name: LOCAL_KEYS.mapsCache.name,
  isData: isRouteData,
  readError: "Error reading maps cache",
  writeError: "Error saving maps cache",
});

export interface RouteQuestion {
  readonly startLat: number;
  readonly startLon: number;
  readonly endLat: number;
  readonly endLon: number;
  readonly mode: TravelMode;
}

/** POST /api/openrouteservice/route; anything but numbers is a failure. */
export async function requestRoute(
  question: RouteQuestion,
  signal?: AbortSignal,
  send: (path: string, init: RequestInit) => Promise<Response> = (path, init) =>
    authorizedApiFetch(cloud(), path, init),
): Promise<RouteSummary> {
  const response = await send("/api/openrouteservice/route", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(question),
    ...(signal ? { signal } : {}),
  });
  if (!response.ok) throw new StatusError(response.status);
  const answer = (await response.json()) as Partial<RouteSummary> | null;
  if (
    typeof answer?.distance !== "number" ||
    typeof answer.duration !== "number"
  )
    throw new Error("The route service answered without numbers.");
  return { distance: answer.distance, duration: answer.duration };
}

/** POST the query to the Overpass interpreter; its `elements`. */
export async function overpassElements(
  query: string,
  signal?: AbortSignal,
  fetcher: FetchLike = browserFetch,
  base = deploymentSettings.outside.overpass,
): Promise<unknown[]> {
  const answer = await getJson(
    fetcher,
    `${base.replace(/\/+$/, "")}/api/interpreter`,
    {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ data: query }).toString(),
      ...(signal ? { signal } : {}),
    },
  ).catch((error: unknown) => {
    throw error instanceof StatusError
      ? new Error(`Nearby search failed (status ${error.status}).`)
      : error;
  });
  const elements = (answer as { elements?: unknown } | null)?.elements;
  return Array.isArray(elements) ? elements : [];
}
