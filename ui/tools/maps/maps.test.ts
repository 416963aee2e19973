import { describe, expect, test } from "vitest";
import { mapsRequest, nearbyCategory } from "./mapsPrompt.ts";
import { distanceText, durationText, embedUrl, launchUrl } from "./mapsText.ts";
import {
  haversine,
  PLACE_LIMIT,
  placesFromNominatim,
  placesFromOverpass,
  searchBox,
  viewboxText,
} from "./places.ts";
import { overpassQuery, tagsFor } from "./tags.ts";

describe("tags of a category", () => {
  test.each([
    ["car", "shop=car"],
    ["used car dealership", "shop=car"],
    ["parks", "leisure=park"],
    ["parking", "leisure=park"],
    ["coffee", "amenity=cafe shop=coffee"],
    ["Cafes", "amenity=cafe shop=coffee"],
    ["coffee shop", "amenity=cafe shop=coffee"],
    ["tea house", "amenity=tea_room shop=tea cuisine=tea"],
    ["italian restaurant", "amenity=restaurant"],
    ["hospital", "amenity=hospital"],
    ["pharmacies", "amenity=pharmacy"],
    ["hotels", "tourism=hotel"],
    ["petrol pump", "amenity=fuel"],
    ["atms", "amenity=atm"],
    ["grocery stores", "shop=supermarket shop=convenience shop=grocery"],
    ["supermarket", "shop=supermarket shop=convenience shop=grocery"],
    [
      "things to do",
      "amenity=thingstodo shop=thingstodo tourism=thingstodo leisure=thingstodo",
    ],
    [
      "places of interest",
      "amenity=placesofinterest shop=placesofinterest tourism=placesofinterest leisure=placesofinterest",
    ],
    [
      'x"](around:1,0,0);out;("',
      "amenity=xaround:100out shop=xaround:100out tourism=xaround:100out leisure=xaround:100out",
    ],
  ])("%s → %s", (category, tags) => {
    expect(
      tagsFor(category)
        .map((t) => `${t.key}=${t.value}`)
        .join(" "),
    ).toBe(tags);
  });

  test("the Overpass query asks nodes, ways and relations of each tag around the centre", () => {
    expect(overpassQuery(tagsFor("coffee"), 48.85, 2.35)).toBe(
      [
        "[out:json][timeout:25];",
        "(",
        '  node["amenity"="cafe"](around:5000,48.85,2.35);',
        '  way["amenity"="cafe"](around:5000,48.85,2.35);',
        '  relation["amenity"="cafe"](around:5000,48.85,2.35);',
        '  node["shop"="coffee"](around:5000,48.85,2.35);',
        '  way["shop"="coffee"](around:5000,48.85,2.35);',
        '  relation["shop"="coffee"](around:5000,48.85,2.35);',
        ");",
        "out center;",
      ].join("\n"),
    );
  });

  test("quotes and brackets never reach the query", () => {
    const query = overpassQuery([{ key: 'a"]["b', value: 'c"](x);[' }], 1, 2);
    expect(query).toContain('node["ab"="cx"](around:5000,1,2);');
  });
});

describe("what a maps prompt asks", () => {
  test.each([
    ["map nearest pharmacy", { mode: "discovery", category: "pharmacy" }],
    ["map restaurants near me", { mode: "discovery", category: "restaurants" }],
    ["nearby cafes", { mode: "discovery", category: "cafes" }],
    ["nearby", { mode: "discovery", category: "places of interest" }],
    ["map search coffee", { mode: "discovery", category: "coffee" }],
    ["map route to louvre", { mode: "navigation", destination: "louvre" }],
    [
      "where is the eiffel tower?",
      { mode: "navigation", destination: "the eiffel tower" },
    ],
    [
      "directions to 10 Downing Street, London",
      { mode: "navigation", destination: "10 Downing Street, London" },
    ],
    [
      "navigate to Gare du Nord",
      { mode: "navigation", destination: "Gare du Nord" },
    ],
    ["map Berlin", { mode: "navigation", destination: "Berlin" }],
    ["Rome maps", { mode: "navigation", destination: "Rome" }],
    ["map", { mode: "navigation", destination: null }],
  ])("%s", (prompt, request) => {
    expect(mapsRequest(prompt)).toEqual(request);
  });

  test("a category chosen in the resolver wins", () => {
    expect(mapsRequest("map where to eat", "restaurant")).toEqual({
      mode: "discovery",
      category: "restaurant",
    });
  });

  test.each([
    ["find coffee near me", "coffee"],
    ["show nearby the museums", "museums"],
    ["nearest some parks?", "parks"],
    ["what's near me", "places of interest"],
    ["something nearby", "places of interest"],
  ])("category of %s → %s", (prompt, category) => {
    expect(nearbyCategory(prompt)).toBe(category);
  });
});

describe("route texts and addresses", () => {
  test.each([
    [80, "80 m"],
    [99.4, "99 m"],
    [1234, "1.2 km"],
  ])("%f m reads %s", (metres, text) =>
    expect(distanceText(metres)).toBe(text),
  );

  test.each([
    [25, "Under 1 min"],
    [600, "10 mins"],
    [3900, "1h 5m"],
  ])("%i s reads %s", (seconds, text) =>
    expect(durationText(seconds)).toBe(text),
  );

  test("the embedded map frames the destination with its marker", () => {
    expect(embedUrl({ lat: 48.86, lon: 2.336 }, "https://osm.example")).toBe(
      "https://osm.example/export/embed.html?bbox=2.324%2C48.848%2C2.348%2C48.872&layer=mapnik&marker=48.86%2C2.336",
    );
  });

  test("the launch address names both ends and the travel mode", () => {
    expect(
      launchUrl(undefined, { lat: 1, lon: 2 }, "foot", "https://maps.example"),
    ).toBe(
      "https://maps.example/maps/dir/?api=1&origin=Current+Location&destination=1,2&travelmode=walking",
    );
    expect(
      launchUrl(
        { lat: 3, lon: 4 },
        { lat: 1, lon: 2 },
        "bicycle",
        "https://m.example",
      ),
    ).toContain("origin=3,4&destination=1,2&travelmode=bicycling");
  });
});

describe("nearby places", () => {
  const centre = { lat: 48.85, lon: 2.35 };

  test("Overpass elements become places, nearest first, without those lacking coordinates", () => {
    const places = placesFromOverpass(
      [
        {
          type: "way",
          id: 1,
          center: { lat: 48.86, lon: 2.35 },
          tags: { amenity: "fast_food", brand: "Burgers" },
        },
        {
          type: "node",
          id: 2,
          lat: 48.851,
          lon: 2.35,
          tags: {
            shop: "coffee",
            "addr:housenumber": "5",
            "addr:street": "Rue A",
            "addr:city": "Paris",
          },
        },
        { type: "node", id: 3, tags: { amenity: "cafe" } },
        { type: "node", id: 4, lat: 48.9, lon: 2.35 },
      ],
      centre,
      "coffee",
    );
    expect(places.map((p) => [p.name, p.category, p.address])).toEqual([
      ["Unnamed Coffee", "Coffee", "5 Rue A, Paris"],
      ["Burgers", "Fast food", "Burgers"],
      ["Unnamed Coffee", "Coffee", "Local Area"],
    ]);
    expect(places[0]!.distance).toBeCloseTo(111.2, 0);
  });

  test("of many elements only the nearest fifty are kept", () => {
    const elements = Array.from({ length: 5000 }, (_, i) => ({
      type: "node",
      id: i,
      lat: centre.lat + ((i * 7919) % 5000) / 1e5,
      lon: centre.lon,
      tags: { amenity: "cafe", name: `Cafe ${i}` },
    }));
    const places = placesFromOverpass(elements, centre, "cafe");
    expect(places).toHaveLength(PLACE_LIMIT);
    expect(places[0]!.name).toBe("Cafe 0");
    expect(
      places.every((p, i) => i === 0 || places[i - 1]!.distance <= p.distance),
    ).toBe(true);
  });

  test("the Nominatim fallback keeps results inside its box with numeric coordinates", () => {
    const box = searchBox(centre);
    expect(viewboxText(box)).toBe("2.281607,48.895005,2.418393,48.804995");
    const places = placesFromNominatim(
      [
        {
          osm_id: 1,
          lat: "48.852",
          lon: "2.351",
          display_name: "Café A, 1 Rue B, Quartier C, Paris, France",
          type: "cafe",
        },
        { osm_id: 2, lat: "49.5", lon: "2.35", display_name: "Far away" },
        { osm_id: 3, lat: "abc", lon: "2.35", display_name: "Broken" },
        { osm_id: 4, lat: "48.849", lon: "2.349", class: "amenity" },
      ],
      centre,
      box,
    );
    expect(places.map((p) => [p.id, p.name, p.category, p.address])).toEqual([
      ["4", "Unnamed Place", "amenity", ""],
      ["1", "Café A", "cafe", "1 Rue B, Quartier C, Paris"],
    ]);
    expect(haversine(centre, centre)).toBe(0);
  });
});
