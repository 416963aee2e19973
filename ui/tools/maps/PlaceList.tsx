import { memo } from "react";
import { distanceText } from "./mapsText.ts";
import type { Place } from "./places.ts";

/** The nearby places, nearest first; the chosen one is marked. */
export const PlaceList = memo(function PlaceList(props: {
  places: readonly Place[];
  selectedId: string | null;
  onChoose: (place: Place) => void;
}) {
  return (
    <ul className="max-h-64 space-y-1 overflow-y-auto" data-place-list>
      {props.places.map((place) => (
        <li key={place.id}>
          <button
            type="button"
            aria-pressed={place.id === props.selectedId}
            className="flex w-full items-start gap-2 rounded-lg p-2 text-left text-sm hover:bg-slate-100 aria-pressed:bg-indigo-100 dark:hover:bg-slate-800 dark:aria-pressed:bg-indigo-950"
            onClick={() => props.onChoose(place)}
          >
            <span aria-hidden="true">📍</span>
            <span className="min-w-0 flex-1">
              <span className="block font-semibold">{place.name}</span>
              <span className="block text-xs text-slate-500 dark:text-slate-400">
                {distanceText(place.distance)} · {place.category} ·{" "}
                {place.address}
              </span>
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
});
