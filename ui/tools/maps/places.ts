/** Nearby places from Overpass elements or Nominatim results, nearest first. */
import {
  coordinatesOf,
  textOf,
  type NominatimResult,
} from "../location/nominatim.ts";

export interface Place {
  readonly id: string;
  readonly name: string;
  readonly category: string;
  readonly address: string;
  /** Metres from the search centre. */
  readonly distance: number;
  readonly lat: number;
  readonly lon: number;
}

export interface Centre {
  readonly lat: number;
  readonly lon: number;
}

/** The list never holds more than the nearest this many. */
export const PLACE_LIMIT = 50;

const EARTH_RADIUS_M = 6_371_000;
const radians = (degrees: number) => (degrees * Math.PI) / 180;

export function haversine(a: Centre, b: Centre): number {
  const dLat = radians(b.lat - a.lat);
  const dLon = radians(b.lon - a.lon);
  const h =
    Math.sin(dLat / 2) ** 2 +
    Math.cos(radians(a.lat)) *
      Math.cos(radians(b.lat)) *
      Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_RADIUS_M * Math.asin(Math.min(1, Math.sqrt(h)));
}

const shownCategory = (raw: string) =>
  (raw.charAt(0).toUpperCase() + raw.slice(1)).replace(/_/g, " ");

const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

function addressFromTags(tags: Record<string, unknown> | undefined): string {
  if (!tags) return "Local Area";
  const t = (key: string) => textOf(tags[key]);
  const street = t("addr:street");
  const number = t("addr:housenumber");
  const parts = [
    street ? (number ? `${number} ${street}` : street) : undefined,
    t("addr:suburb") ?? t("addr:neighbourhood") ?? t("addr:district"),
    t("addr:city") ??
      t("addr:town") ??
      t("addr:village") ??
      t("addr:municipality"),
  ].filter((part): part is string => part !== undefined);
  return parts.length > 0
    ? parts.join(", ")
    : (t("operator") ?? t("brand") ?? "Nearby Area");
}

/** Keeps the nearest PLACE_LIMIT, sorted by distance. */
function nearest(places: Place[]): Place[] {
  places.sort((a, b) => a.distance - b.distance);
  return places.length > PLACE_LIMIT ? places.slice(0, PLACE_LIMIT) : places;
}

interface OverpassElement {
  id?: unknown;
  type?: unknown;
  lat?: unknown;
  lon?: unknown;
  center?: { lat?: unknown; lon?: unknown };
  tags?: Record<string, unknown>;
}

/**
 * Places from Overpass elements. Distances are worked out for every
 * element, names and addresses only for the nearest PLACE_LIMIT kept: a
 * city's worth of elements costs one pass and one sort of numbers.
 */
export function placesFromOverpass(
  elements: readonly unknown[],
  centre: Centre,
  category: string,
): Place[] {
  const located: {
    e: OverpassElement;
    lat: number;
    lon: number;
    distance: number;
  }[] = [];
  for (const raw of elements) {
    if (typeof raw !== "object" || raw === null) continue;
    const e = raw as OverpassElement;
    const lat = finite(e.lat) ? e.lat : e.center?.lat;
    const lon = finite(e.lon) ? e.lon : e.center?.lon;
    if (!finite(lat) || !finite(lon)) continue;
    located.push({ e, lat, lon, distance: haversine(centre, { lat, lon }) });
  }
  located.sort((a, b) => a.distance - b.distance);
  return located.slice(0, PLACE_LIMIT).map(({ e, lat, lon, distance }, i) => {
    const tags =
      typeof e.tags === "object" && e.tags !== null ? e.tags : undefined;
    const rawCategory =
      ["amenity", "leisure", "tourism", "shop", "historic"]
        .map((key) => textOf(tags?.[key]))
        .find((v) => v !== undefined) ??
      (category || "Place");
    const shown = shownCategory(rawCategory);
    return {
      id: `${String(e.type ?? "node")}/${String(e.id ?? i)}`,
      name:
        textOf(tags?.name) ??
        textOf(tags?.brand) ??
        textOf(tags?.operator) ??
        `Unnamed ${shown}`,
      category: shown,
      address: addressFromTags(tags),
      distance,
      lat,
      lon,
    };
  });
}

export interface Box {
  readonly west: number;
  readonly north: number;
  readonly east: number;
  readonly south: number;
}

/** About 5 km each way around the centre. */
export function searchBox(centre: Centre): Box {
  const halfHeight = 5 / 111.1;
  const width = 111.1 * Math.cos(radians(centre.lat));
  const halfWidth = width === 0 ? 5 : 5 / width;
  return {
    west: centre.lon - halfWidth,
    north: centre.lat + halfHeight,
    east: centre.lon + halfWidth,
    south: centre.lat - halfHeight,
  };
}

export const viewboxText = (box: Box): string =>
  [box.west, box.north, box.east, box.south].map((v) => v.toFixed(6)).join(",");

export function placesFromNominatim(
  results: readonly NominatimResult[],
  centre: Centre,
  box: Box,
): Place[] {
  const places: Place[] = [];
  for (const result of results) {
    const coords = coordinatesOf(result);
    if (!coords) continue;
    if (
      coords.lat < box.south ||
      coords.lat > box.north ||
      coords.lon < box.west ||
      coords.lon > box.east
    )
      continue;
    const display = textOf(result.display_name) ?? "";
    const parts = display.split(",").map((part) => part.trim());
    places.push({
      id: String(result.osm_id ?? `${coords.lat},${coords.lon}`),
      name: textOf(result.name) ?? (parts[0] || undefined) ?? "Unnamed Place",
      category: textOf(result.type) ?? textOf(result.class) ?? "Place",
      address: parts.slice(1, 4).filter(Boolean).join(", "),
      distance: haversine(centre, coords),
      lat: coords.lat,
      lon: coords.lon,
    });
  }
  return nearest(places);
}
