// The benchmark's page: the real weather card against the Open-Meteo fake,
// and the real place list drawn from Overpass elements, driven from the
// benchmark script through window.glimmetPlacesBench.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { PlaceList } from "../../ui/tools/maps/PlaceList.tsx";
import { placesFromOverpass } from "../../ui/tools/maps/places.ts";
import WeatherCard from "../../ui/tools/weather/WeatherCard.tsx";

declare const OPEN_METEO: string;

let root: Root | null = null;
const host = () => document.getElementById("root")!;

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
const p95 = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)]!;
const summary = (times: number[]) => ({
  median: median(times),
  p95: p95(times),
  rounds: times.length,
});

/** When the last forecast answer of the page finished arriving. */
function lastForecastEnd(): number {
  const entries = performance
    .getEntriesByType("resource")
    .filter((e) => e.name.includes("/v1/forecast"));
  return (entries.at(-1) as PerformanceResourceTiming).responseEnd;
}

/** When a node matching `selector` shows `text`, on the page's clock. */
function shown(selector: string, text: RegExp): Promise<number> {
  return new Promise((resolve, reject) => {
    const giveUp = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`never shown: ${host().textContent}`));
    }, 15_000);
    const check = () => {
      const node = document.querySelector(selector);
      if (node && text.test(node.textContent ?? "")) {
        observer.disconnect();
        clearTimeout(giveUp);
        resolve(performance.now());
        return true;
      }
      return false;
    };
    const observer = new MutationObserver(check);
    if (!check())
      observer.observe(document.body, {
        childList: true,
        subtree: true,
        characterData: true,
      });
  });
}

/**
 * The weather card for a fresh prompt with empty caches: the time from the
 * forecast's last byte arriving to the card showing its temperature.
 */
async function weatherCard(rounds: number) {
  const times: number[] = [];
  const requests: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    localStorage.clear();
    performance.clearResourceTimings();
    root?.unmount();
    root = createRoot(host());
    const drawn = shown("[data-weather-temp]", /°C/);
    root.render(
      <WeatherCard key={round} prompt="weather paris" language="en" />,
    );
    const at = await drawn;
    times.push(at - lastForecastEnd());
    requests.push(performance.getEntriesByType("resource").length);
  }
  // Reopened within ten minutes: every look-up answered from the caches.
  performance.clearResourceTimings();
  root?.unmount();
  root = createRoot(host());
  const again = shown("[data-weather-temp]", /°C/);
  root.render(<WeatherCard key="again" prompt="weather paris" language="en" />);
  await again;
  return {
    ...summary(times),
    firstOpenRequests: median(requests),
    reopenRequests: performance.getEntriesByType("resource").length,
  };
}

/** The peer: the same two answers fetched by hand and one text written. */
async function rawWeather(rounds: number) {
  const times: number[] = [];
  const out = host();
  for (let round = 0; round < rounds; round += 1) {
    performance.clearResourceTimings();
    root?.unmount();
    root = null;
    const place = await (
      await fetch(
        `${OPEN_METEO}/v1/search?name=Paris&count=1&language=en&format=json`,
      )
    ).json();
    const { latitude, longitude } = place.results[0];
    const answer = await (
      await fetch(
        `${OPEN_METEO}/v1/forecast?latitude=${latitude}&longitude=${longitude}&current=temperature_2m`,
      )
    ).json();
    out.textContent = `${Math.round(answer.current.temperature_2m)}°C`;
    times.push(performance.now() - lastForecastEnd());
  }
  return summary(times);
}

function elements(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    type: i % 3 === 0 ? "way" : "node",
    id: i,
    ...(i % 3 === 0
      ? {
          center: {
            lat: 48.85 + ((i * 7919) % 9973) / 1e6,
            lon: 2.35 + (i % 97) / 1e4,
          },
        }
      : { lat: 48.85 + ((i * 7919) % 9973) / 1e6, lon: 2.35 - (i % 89) / 1e4 }),
    tags: {
      amenity: "cafe",
      name: `Cafe ${i}`,
      "addr:housenumber": String(i % 200),
      "addr:street": "Rue de Test",
      "addr:city": "Paris",
    },
  }));
}

/**
 * The nearby list from `count` Overpass elements: the places read, sorted
 * and cut to the nearest 50, then drawn, timed through the commit. With
 * `parsed`, only the drawing of a list read beforehand (the peer).
 */
function placeList(count: number, rounds: number, parsed = false) {
  const raw = elements(count);
  const centre = { lat: 48.85, lon: 2.35 };
  const ready = placesFromOverpass(raw, centre, "cafe");
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    root?.unmount();
    root = createRoot(host());
    const started = performance.now();
    const places = parsed
      ? [...ready]
      : placesFromOverpass(raw, centre, "cafe");
    flushSync(() =>
      root!.render(
        <PlaceList
          places={places}
          selectedId={places[0]!.id}
          onChoose={() => undefined}
        />,
      ),
    );
    times.push(performance.now() - started);
  }
  return {
    ...summary(times),
    shown: document.querySelectorAll("[data-place-list] li").length,
  };
}

Object.assign(window, {
  glimmetPlacesBench: { weatherCard, rawWeather, placeList },
});
