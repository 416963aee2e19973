import { useState, type KeyboardEvent } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import { localText, notices } from "../../foundation/notices/notices.ts";
import { openExternalUrl } from "../../foundation/platform/runtime.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { copyWithNotice } from "../copyWithNotice.ts";
import { CURRENT_LOCATION, type MapsState } from "./mapsController.ts";
import { mapsRequest } from "./mapsPrompt.ts";
import {
  distanceText,
  durationText,
  embedUrl,
  launchUrl,
  modeLabel,
  TRAVEL_MODES,
} from "./mapsText.ts";
import { PlaceList } from "./PlaceList.tsx";
import { useMapsCard } from "./useMapsCard.ts";

type Translate = (key: TextKey) => string;

function MapArea({
  state,
  dark,
  t,
}: {
  state: MapsState;
  dark: boolean;
  t: Translate;
}) {
  if (state.routing > 0 || state.discovering > 0)
    return (
      <p role="status" className="p-6 text-center text-sm text-slate-500">
        {t("tool_maps_syncing")}
      </p>
    );
  if (state.routeError && !state.destination)
    return (
      <div role="alert" className="p-6 text-center text-sm">
        <p className="font-bold">{t("tool_maps_offline")}</p>
        <p>{state.routeError}</p>
      </div>
    );
  if (!state.destination) return null;
  return (
    <div className="relative">
      <iframe
        title={fill(t("tool_maps_map_of"), { place: state.destinationName })}
        src={embedUrl(state.destination)}
        loading="lazy"
        className={`h-56 w-full rounded-xl border-0 ${dark ? "invert hue-rotate-180" : ""}`}
      />
      <p className="absolute top-2 left-2 rounded bg-white/90 px-2 py-1 text-xs font-semibold text-slate-900">
        {state.destinationName}
      </p>
    </div>
  );
}

function routeLine(state: MapsState, language: string): string {
  const t = translator(language);
  if (state.routing > 0) return t("tool_maps_calculating");
  if (state.routeError) return state.routeError;
  if (!state.destination) return "";
  const start = state.originName.split(",")[0] ?? "";
  return fill(t("tool_maps_route_line"), {
    distance: distanceText(state.distance),
    duration: durationText(state.duration, language),
    start,
  });
}

/** The maps card: a route to one destination, or places of a kind nearby. */
export default function MapsCard({
  prompt,
  language,
  targetCategory,
}: CardBodyProps) {
  const t = translator(language);
  const [request] = useState(() => mapsRequest(prompt, targetCategory));
  const { state, controller } = useMapsCard(request);
  const dark =
    typeof document !== "undefined" &&
    document.documentElement.classList.contains("dark");
  const loading = state.routing > 0;

  const fromKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    void controller.route(state.from.trim() || CURRENT_LOCATION, state.to);
  };
  const toKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || state.to.trim() === "") return;
    void controller.route(state.from.trim() || CURRENT_LOCATION, state.to);
  };
  const launch = () => {
    if (!state.destination) return;
    openExternalUrl(
      launchUrl(state.origin ?? undefined, state.destination, state.travelMode),
    ).then(
      () =>
        notices.show({
          kind: "success",
          ...localText("tool_maps_launching"),
        }),
      (error: unknown) => {
        console.error("Failed to open Google Maps:", error);
        notices.show({
          kind: "error",
          ...localText("tool_maps_open_failed"),
        });
      },
    );
  };

  return (
    <div className="space-y-3" data-maps-card={state.mode}>
      <div className="grid gap-2 sm:grid-cols-2">
        <label className="text-sm">
          <span className="font-semibold">{t("tool_maps_from")}</span>
          <input
            className="text-field"
            placeholder={t("tool_maps_current_location")}
            value={state.from}
            onChange={(event) => controller.setFrom(event.target.value)}
            onKeyDown={fromKey}
          />
        </label>
        <label className="text-sm">
          <span className="font-semibold">{t("tool_maps_to")}</span>
          <input
            className="text-field"
            placeholder={
              state.mode === "discovery"
                ? t("tool_maps_selected_place")
                : t("tool_maps_search_destination")
            }
            value={state.to}
            onChange={(event) => controller.setTo(event.target.value)}
            onKeyDown={toKey}
          />
        </label>
      </div>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className="btn-primary"
          disabled={loading}
          onClick={() =>
            void controller.route(
              state.from.trim() || CURRENT_LOCATION,
              state.to,
            )
          }
        >
          {t("tool_maps_calculate")}
        </button>
        <div
          role="group"
          aria-label={t("tool_maps_travel_mode")}
          className="flex gap-1"
        >
          {TRAVEL_MODES.map(([mode, label]) => (
            <button
              key={mode}
              type="button"
              className="btn-secondary"
              aria-pressed={state.travelMode === mode}
              onClick={() => controller.setTravelMode(mode)}
            >
              {t(label)}
            </button>
          ))}
        </div>
      </div>

      {state.mode === "discovery" ? (
        <section aria-label={t("tool_maps_nearby")} className="space-y-2">
          <div className="flex items-center justify-between gap-2">
            <p className="text-sm font-semibold">
              {fill(t("tool_maps_nearby_for"), { category: state.category })}
            </p>
            <button
              type="button"
              className="btn-secondary"
              disabled={state.discovering > 0}
              onClick={() => void controller.discover()}
            >
              {t("tool_maps_refresh")}
            </button>
          </div>
          {state.discovering > 0 ? (
            <p role="status" className="text-sm text-slate-500">
              {t("tool_maps_scanning")}
            </p>
          ) : state.discoveryError ? (
            <p role="alert" className="text-sm text-red-700 dark:text-red-300">
              {state.discoveryError}
            </p>
          ) : null}
          {state.places.length === 0 &&
          state.discovering === 0 &&
          !state.discoveryError ? (
            <p className="text-sm">{t("tool_maps_no_places")}</p>
          ) : (
            <PlaceList
              places={state.places}
              selectedId={state.selectedId}
              onChoose={(place) => controller.choose(place)}
            />
          )}
        </section>
      ) : null}

      <MapArea state={state} dark={dark} t={t} />

      <div
        className="rounded-xl bg-slate-100 p-3 text-sm dark:bg-slate-800"
        data-route-line
      >
        <p className="font-semibold">
          {fill(t("tool_maps_path"), { mode: t(modeLabel(state.travelMode)) })}
        </p>
        <p aria-live="polite">{routeLine(state, language)}</p>
      </div>

      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className="btn-primary"
          disabled={loading || !state.destination}
          onClick={launch}
        >
          {t("tool_maps_launch")}
        </button>
        <button
          type="button"
          className="btn-secondary"
          disabled={
            loading ||
            !state.destinationName ||
            state.destinationName === "Detecting..."
          }
          onClick={() =>
            void copyWithNotice(
              state.destinationName,
              "tool_maps_address_copied",
            )
          }
        >
          {t("tool_maps_copy_address")}
        </button>
      </div>
    </div>
  );
}
