/** One maps card's controller, started for its prompt and following the shared context. */
import { useEffect, useState, useSyncExternalStore } from "react";
import { notices } from "../../foundation/notices/notices.ts";
import { LOCAL_KEYS } from "../../foundation/storage/localKeys.ts";
import { createLookupCache } from "../location/lookupCache.ts";
import { nominatim } from "../location/nominatim.ts";
import { locationContext } from "../location/sharedContext.ts";
import {
  contextSignature,
  createMapsController,
  type MapsDeps,
} from "./mapsController.ts";
import type { MapsRequest } from "./mapsPrompt.ts";
import { overpassElements, requestRoute, routeCache } from "./mapsServices.ts";
import type { Place } from "./places.ts";

const isPlaceList = (value: unknown): value is Place[] =>
  Array.isArray(value) &&
  value.every(
    (p: Partial<Place>) =>
      typeof p === "object" &&
      p !== null &&
      typeof p.lat === "number" &&
      typeof p.lon === "number" &&
      typeof p.name === "string",
  );

// Place lists are larger than the other look-ups: fewer of them are kept.
const discoveries = createLookupCache<Place[]>({
  name: LOCAL_KEYS.nearbyCache.name,
  isData: isPlaceList,
  readError: "Error reading nearby places cache",
  writeError: "Error writing nearby places cache",
  cap: 20,
});

export const windowMaps: MapsDeps = {
  context: locationContext,
  nominatim,
  overpass: (query, signal) => overpassElements(query, signal),
  route: (question, signal) => requestRoute(question, signal),
  routes: routeCache,
  discoveries,
  notify: (notice) => void notices.show(notice),
};

/** Context changes settle for this long before a card follows them. */
export const FOLLOW_DEBOUNCE_MS = 400;

export function useMapsCard(request: MapsRequest, deps: MapsDeps = windowMaps) {
  const [controller] = useState(() => createMapsController(deps));
  const state = useSyncExternalStore(controller.subscribe, controller.get);

  useEffect(() => {
    let live = true;
    let seen: string | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The card starts from the person's place once the context knows it, so
    // it does not search around the default place first.
    void deps.context.start().then(() => {
      if (!live) return;
      seen = contextSignature(deps.context.get());
      controller.start(request);
    });
    const stop = deps.context.subscribe(() => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (seen === null) return;
        const context = deps.context.get();
        const signature = contextSignature(context);
        if (signature === seen) return;
        seen = signature;
        controller.follow(context);
      }, FOLLOW_DEBOUNCE_MS);
    });
    return () => {
      live = false;
      clearTimeout(timer);
      stop();
      controller.dispose();
    };
    // A card starts afresh for each prompt: the caller keys it by prompt.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  return { state, controller };
}
