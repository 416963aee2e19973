/** One maps card's controller, started for its prompt and following the shared context. */
import { useEffect, useState, useSyncExternalStore } from "react";
import { notices } from "../../foundation/notices/notices.ts";
import { createMemoryCache } from "../location/lookupCache.ts";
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

// Place lists are large: kept for this run only, shared by the window's cards.
const discoveries = createMemoryCache<Place[]>();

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
    deps.context.start();
    controller.start(request);
    let seen = contextSignature(deps.context.get());
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = deps.context.subscribe(() => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        const context = deps.context.get();
        const signature = contextSignature(context);
        if (signature === seen) return;
        seen = signature;
        controller.follow(context);
      }, FOLLOW_DEBOUNCE_MS);
    });
    return () => {
      clearTimeout(timer);
      stop();
      controller.dispose();
    };
    // A card starts afresh for each prompt: the caller keys it by prompt.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  return { state, controller };
}
