/** The weather card's look-ups as this window runs them. */
import { devicePosition } from "../location/sharedPosition.ts";
import { placesCache } from "../location/nominatim.ts";
import { fetchForecast, geocodeCity } from "./forecast.ts";
import { weatherCache, type WeatherLoadDeps } from "./weatherLoad.ts";

export const windowWeather: WeatherLoadDeps = {
  position: devicePosition,
  geocode: (name) => geocodeCity(name),
  forecast: (place) => fetchForecast(place),
  records: weatherCache,
  places: placesCache,
};
