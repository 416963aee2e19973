/** The current weather of the week's city, from Open-Meteo. */
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { address, browserFetch, type FetchLike } from "../location/http.ts";

export interface CityWeather {
  readonly temp: number;
  readonly code: number;
  readonly humidity: number;
}

export async function fetchCityWeather(
  place: { lat: number; lon: number },
  fetcher: FetchLike = browserFetch,
  base = deploymentSettings.outside.openMeteo,
): Promise<CityWeather> {
  const response = await fetcher(
    address(base, "/v1/forecast", {
      latitude: place.lat,
      longitude: place.lon,
      current: "temperature_2m,relative_humidity_2m,weather_code",
      timezone: "auto",
    }),
  );
  if (!response.ok) throw new Error("Weather request failed");
  const current = (
    (await response.json()) as { current?: Record<string, unknown> }
  )?.current;
  const temp = current?.temperature_2m;
  const code = current?.weather_code;
  const humidity = current?.relative_humidity_2m;
  if (typeof temp !== "number" || typeof code !== "number")
    throw new Error("Weather request failed");
  return {
    temp: Math.round(temp),
    code,
    humidity: typeof humidity === "number" ? humidity : 0,
  };
}
