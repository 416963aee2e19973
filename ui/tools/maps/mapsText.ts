/** Texts and addresses the maps card shows and opens. */
import {
  fill,
  translate,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import { deploymentSettings } from "../../foundation/settings/deployment.ts";

export type TravelMode = "driving" | "bicycle" | "foot";

/** Each travel mode and its label's table key. */
export const TRAVEL_MODES: ReadonlyArray<readonly [TravelMode, TextKey]> = [
  ["driving", "tool_maps_mode_driving"],
  ["bicycle", "tool_maps_mode_cycling"],
  ["foot", "tool_maps_mode_walking"],
];

export const modeLabel = (mode: TravelMode): TextKey =>
  TRAVEL_MODES.find(([m]) => m === mode)?.[1] ?? "tool_maps_mode_driving";

export function distanceText(metres: number): string {
  return metres < 100
    ? `${Math.round(metres)} m`
    : `${(metres / 1000).toFixed(1)} km`;
}

export function durationText(seconds: number, language = "en"): string {
  const minutes = Math.round(seconds / 60);
  const text = (key: TextKey, values: Record<string, number> = {}) =>
    fill(translate(key, language), values);
  if (minutes < 1) return text("tool_maps_under_minute");
  if (minutes < 60) return text("tool_maps_minutes", { minutes });
  return text("tool_maps_hours", {
    hours: Math.floor(minutes / 60),
    minutes: minutes % 60,
  });
}

/** The embeddable OpenStreetMap view around the destination, with its marker. */
export function embedUrl(
  destination: { lat: number; lon: number },
  base = deploymentSettings.outside.openStreetMap,
): string {
  const { lat, lon } = destination;
  const d = 0.012;
  const bbox = [lon - d, lat - d, lon + d, lat + d].join("%2C");
  return `${base.replace(/\/+$/, "")}/export/embed.html?bbox=${bbox}&layer=mapnik&marker=${lat}%2C${lon}`;
}

const GOOGLE_MODES: Record<TravelMode, string> = {
  foot: "walking",
  bicycle: "bicycling",
  driving: "driving",
};

/** Google Maps directions from the origin (or the person's own position) to the destination. */
export function launchUrl(
  origin: { lat: number; lon: number } | undefined,
  destination: { lat: number; lon: number },
  mode: TravelMode,
  base = deploymentSettings.outside.googleMaps,
): string {
  const from = origin ? `${origin.lat},${origin.lon}` : "Current+Location";
  return (
    `${base.replace(/\/+$/, "")}/maps/dir/?api=1&origin=${from}` +
    `&destination=${destination.lat},${destination.lon}&travelmode=${GOOGLE_MODES[mode]}`
  );
}
