import { beforeEach, describe, expect, test, vi } from "vitest";
import { createLocationContext } from "../location/locationContext.ts";
import {
  createLookupCache,
  createMemoryCache,
} from "../location/lookupCache.ts";
import { createNominatim } from "../location/nominatim.ts";
import { createMapsController, type MapsDeps } from "./mapsController.ts";
import { isRouteData, type RouteSummary } from "./mapsServices.ts";
import type { Place } from "./places.ts";

// Nominatim as it answers over the wire: coordinates as strings.
const LOUVRE = {
  osm_id: 1,
  lat: "48.8611473",
  lon: "2.3380277",
  display_name: "Musée du Louvre, Paris",
};
function nominatimFetch(url: string): Promise<Response> {
  const u = new URL(url);
  const json = (body: unknown) =>
    Promise.resolve(new Response(JSON.stringify(body)));
  if (u.pathname === "/reverse")
    return json({
      lat: u.searchParams.get("lat"),
      lon: u.searchParams.get("lon"),
      display_name: "Rue de Rivoli, Paris",
    });
  return json(u.searchParams.get("q") === "louvre" ? [LOUVRE] : []);
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the maps card's routes", () => {
  let route: ReturnType<typeof vi.fn<(q: unknown) => Promise<RouteSummary>>>;
  let notify: ReturnType<typeof vi.fn<(notice: unknown) => void>>;
  let deps: MapsDeps;

  beforeEach(() => {
    localStorage.clear();
    route = vi.fn<(q: unknown) => Promise<RouteSummary>>();
    notify = vi.fn<(notice: unknown) => void>();
    const nominatim = createNominatim({
      base: "https://nominatim.test",
      fetch: nominatimFetch,
      gapMs: 0,
    });
    deps = {
      context: createLocationContext({
        nominatim,
        position: { get: () => Promise.resolve({ lat: 48.86, lon: 2.34 }) },
        log: () => undefined,
      }),
      nominatim,
      overpass: () => Promise.resolve([]),
      route: (question) => route(question),
      routes: createLookupCache({
        name: "glimmet_maps_cache",
        isData: isRouteData,
        readError: "r",
        writeError: "w",
      }),
      discoveries: createMemoryCache<Place[]>(),
      notify,
      log: () => undefined,
    };
  });

  test("a route is computed once and answered from the cache afterwards", async () => {
    route.mockResolvedValue({ distance: 1234, duration: 3900 });
    const card = createMapsController(deps);
    await card.route("Current Location", "louvre");
    expect(card.get()).toMatchObject({
      distance: 1234,
      duration: 3900,
      originName: "Rue de Rivoli, Paris",
      destinationName: "Musée du Louvre, Paris",
      destination: { lat: 48.8611473, lon: 2.3380277 },
      routeError: null,
      routing: 0,
    });
    await createMapsController(deps).route("Current Location", "louvre");
    expect(route).toHaveBeenCalledTimes(1);
  });

  test("a failed route shows the failure with zero distance and is not cached", async () => {
    route.mockRejectedValue(new Error("502"));
    const card = createMapsController(deps);
    await card.route("Current Location", "louvre");
    expect(card.get()).toMatchObject({
      routeError: "Unable to calculate route at the moment.",
      distance: 0,
      duration: 0,
      destinationName: "Musée du Louvre, Paris",
    });
    expect(localStorage.getItem("glimmet_maps_cache")).toBeNull();
  });

  test("an unknown destination is named in the error", async () => {
    const card = createMapsController(deps);
    await card.route("Current Location", "Atlantis");
    expect(card.get()).toMatchObject({
      destinationName: "Location not found",
      destination: null,
      routeError: 'Destination "Atlantis" not found.',
    });
    expect(route).not.toHaveBeenCalled();
  });

  test("a refused position routes from the default place with a notice", async () => {
    route.mockResolvedValue({ distance: 10, duration: 10 });
    deps = {
      ...deps,
      context: createLocationContext({
        nominatim: deps.nominatim,
        position: { get: () => Promise.reject(new Error("denied")) },
      }),
    };
    const card = createMapsController(deps);
    await card.route("Current Location", "louvre");
    expect(notify).toHaveBeenCalledWith({
      kind: "error",
      text: "Geolocation denied or timed out. Using default starting point.",
    });
    expect(route).toHaveBeenCalledWith(
      expect.objectContaining({ startLat: 37.7749, startLon: -122.4194 }),
    );
  });

  test("an older request's answer is dropped when a newer one was asked", async () => {
    let answerFirst: (s: RouteSummary) => void = () => undefined;
    route
      .mockImplementationOnce(
        () => new Promise((resolve) => (answerFirst = resolve)),
      )
      .mockResolvedValueOnce({ distance: 2000, duration: 120 });
    const card = createMapsController(deps);
    card.start({ mode: "navigation", destination: "louvre" });
    await vi.waitFor(() => expect(route).toHaveBeenCalledTimes(1));
    card.setTravelMode("foot");
    await vi.waitFor(() => expect(card.get().distance).toBe(2000));
    answerFirst({ distance: 1, duration: 1 });
    await settled();
    expect(card.get()).toMatchObject({
      distance: 2000,
      duration: 120,
      routing: 0,
    });
  });

  test("cards follow the shared context without changing it themselves", async () => {
    route.mockResolvedValue({ distance: 5, duration: 5 });
    const heard = vi.fn();
    deps.context.subscribe(heard);
    const cards = [createMapsController(deps), createMapsController(deps)];
    await Promise.all(
      cards.map((card) => card.route("Current Location", "louvre")),
    );
    expect(heard).not.toHaveBeenCalled();
  });
});
