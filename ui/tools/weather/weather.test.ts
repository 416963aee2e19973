import { beforeEach, describe, expect, test, vi } from "vitest";
import { createLookupCache } from "../location/lookupCache.ts";
import { cityWeatherLabel, weatherCondition } from "./conditions.ts";
import {
  buildWeatherRecord,
  CityNotFound,
  hourlyStart,
  isWeatherRecord,
  twelveHour,
  weekdayOf,
  type ForecastAnswer,
} from "./forecast.ts";
import { weatherPlace } from "./placeRule.ts";
import { loadWeather, type WeatherLoadDeps } from "./weatherLoad.ts";

describe("the place a weather prompt names", () => {
  test.each([
    ["weather paris", "paris"],
    ["weather in Paris", "Paris"],
    ["Weather for New York", "New York"],
    ["weather at São Paulo", "São Paulo"],
    ["weather in Paris, France", "Paris"],
    ["tokyo weather", "tokyo"],
    ["weather", null],
    ["weather?", null],
    // Day words name no place.
    ["weather tomorrow", null],
    ["weather today in London", "London"],
    ["weather in Rome on Friday", "Rome"],
    ["weather this weekend", null],
    ["tomorrow weather", null],
    // The catalogue's other command words work the same way.
    ["forecast berlin", "berlin"],
    ["temperature in Oslo tonight", "Oslo"],
    ["forecast", null],
  ])("%s → %s", (prompt, place) => {
    expect(weatherPlace(prompt)).toBe(place);
  });
});

describe("WMO weather codes", () => {
  test.each([
    [0, "Sunny Day", "Sunny"],
    [1, "Partly Cloudy", "Partly Cloudy"],
    [3, "Partly Cloudy", "Partly Cloudy"],
    [45, "Foggy", "Foggy"],
    [48, "Foggy", "Foggy"],
    [51, "Drizzle", "Drizzle"],
    [57, "Drizzle", "Drizzle"],
    [61, "Rainy Day", "Rainy"],
    [67, "Rainy Day", "Rainy"],
    [80, "Rainy Day", "Rainy"],
    [82, "Rainy Day", "Rainy"],
    [71, "Snowy Day", "Snowy"],
    [77, "Snowy Day", "Snowy"],
    [85, "Snowy Day", "Snowy"],
    [86, "Snowy Day", "Snowy"],
    [95, "Thunderstorm", "Thunderstorm"],
    [99, "Thunderstorm", "Thunderstorm"],
    // Codes between the ranges are overcast.
    [4, "Overcast", "Overcast"],
    [58, "Overcast", "Overcast"],
    [83, "Overcast", "Overcast"],
    [100, "Overcast", "Overcast"],
  ])("%i → %s / %s", (code, card, panel) => {
    expect(weatherCondition(code).label).toBe(card);
    expect(cityWeatherLabel(code)).toBe(panel);
  });
});

describe("times of the forecast", () => {
  test.each([
    ["2026-01-05T07:04", "7:04 AM"],
    ["2026-01-05T12:30", "12:30 PM"],
    ["2026-01-05T00:15", "12:15 AM"],
    ["2026-01-05T23:59", "11:59 PM"],
    ["2026-01-05", "2026-01-05"],
  ])("sunrise %s reads %s", (value, shown) => {
    expect(twelveHour(value)).toBe(shown);
  });

  test.each([
    ["2026-01-04", "Sun"],
    ["2026-01-05", "Mon"],
    ["2026-01-10", "Sat"],
  ])("%s is a %s in every zone", (date, day) => {
    expect(weekdayOf(date)).toBe(day);
  });

  test("the hourly strip starts at the place's own current hour", () => {
    const times = [
      "2026-01-05T00:00",
      "2026-01-05T01:00",
      "2026-01-05T22:00",
      "2026-01-05T23:00",
    ];
    // Tokyo at 22:15 local is 13:15 UTC: the UTC hour is not in the list at all.
    expect(hourlyStart(times, "2026-01-05T22:15")).toBe(2);
    expect(hourlyStart(times, "2026-01-06T03:00")).toBe(0);
    expect(hourlyStart(times, undefined)).toBe(0);
  });
});

function answer(overrides: Partial<ForecastAnswer> = {}): ForecastAnswer {
  const hours = Array.from(
    { length: 48 },
    (_, h) =>
      `2026-01-0${5 + Math.floor(h / 24)}T${String(h % 24).padStart(2, "0")}:00`,
  );
  return {
    current: {
      time: "2026-01-05T14:15",
      temperature_2m: 11.6,
      apparent_temperature: 9.4,
      relative_humidity_2m: 71,
      wind_speed_10m: 14.8,
      weather_code: 63,
    },
    hourly: {
      time: hours,
      temperature_2m: hours.map((_, h) => h % 24),
      weather_code: hours.map(() => 3),
    },
    daily: {
      time: ["2026-01-05", "2026-01-06"],
      weather_code: [63, 0],
      temperature_2m_max: [13.5, 15.2],
      temperature_2m_min: [4.4],
      sunrise: ["2026-01-05T08:41"],
      sunset: ["2026-01-05T17:13"],
      precipitation_probability_max: [80],
    },
    ...overrides,
  };
}

describe("the weather record", () => {
  test("is built from the answer, the strip every two hours from the current hour", () => {
    const record = buildWeatherRecord(answer(), "Paris, Île-de-France");
    expect(record).toMatchObject({
      city: "Paris, Île-de-France",
      temp: 12,
      feelsLike: 9,
      humidity: 71,
      windSpeed: 14.8,
      chanceOfRain: 80,
      conditionLabel: "Rainy Day",
      sunrise: "8:41 AM",
      sunset: "5:13 PM",
    });
    expect(record.hourly.map((h) => h.temp)).toEqual([14, 16, 18, 20]);
    // A missing minimum falls back to the current temperature.
    expect(record.weekly).toEqual([
      { day: "Mon", tempMax: 14, tempMin: 4, code: 63 },
      { day: "Tue", tempMax: 15, tempMin: 12, code: 0 },
    ]);
  });

  test("hours past the end of the answer read +Nh with the current temperature", () => {
    const late = answer();
    const record = buildWeatherRecord(
      { ...late, current: { ...late.current, time: "2026-01-06T21:00" } },
      "x",
    );
    expect(record.hourly.map((h) => h.time.slice(0, 3))).toEqual([
      "21:",
      "23:",
      "+4h",
      "+6h",
    ]);
    expect(record.hourly[3]).toMatchObject({ temp: 12, code: 0 });
  });
});

describe("loading a place", () => {
  let now = 1_000_000;
  let deps: WeatherLoadDeps;
  const forecast = vi.fn();
  const geocode = vi.fn();

  beforeEach(() => {
    localStorage.clear();
    now = 1_000_000;
    forecast.mockReset().mockResolvedValue(answer());
    geocode.mockReset().mockImplementation(async (name: string) => {
      if (name === "Atlantis") throw new CityNotFound(name);
      return { lat: 48.85, lon: 2.35, name: `${name}, Somewhere` };
    });
    deps = {
      position: {
        get: () => Promise.resolve({ lat: 35.68951, lon: 139.69171 }),
      },
      geocode,
      forecast,
      records: createLookupCache({
        name: "glimmet_weather_cache",
        isData: isWeatherRecord,
        readError: "read",
        writeError: "write",
        now: () => now,
      }),
      places: createLookupCache({
        name: "glimmet_places_cache",
        isData: (v: unknown): v is unknown => v !== undefined,
        readError: "read",
        writeError: "write",
        now: () => now,
      }),
      now: () => now,
      log: () => undefined,
    };
  });

  test("a reopened card within ten minutes asks no service at all", async () => {
    const first = await loadWeather(
      { place: "Paris", usePosition: false },
      deps,
    );
    expect(first).toMatchObject({
      kind: "live",
      record: { city: "Paris, Somewhere" },
    });
    now += 9 * 60_000;
    const again = await loadWeather(
      { place: "paris", usePosition: false },
      deps,
    );
    expect(again.kind).toBe("cached");
    expect(geocode).toHaveBeenCalledTimes(1);
    expect(forecast).toHaveBeenCalledTimes(1);
    now += 2 * 60_000;
    expect(
      (await loadWeather({ place: "Paris", usePosition: false }, deps)).kind,
    ).toBe("live");
  });

  test("the device position is keyed by three-decimal coordinates", async () => {
    const outcome = await loadWeather({ place: null, usePosition: true }, deps);
    expect(outcome).toMatchObject({ record: { city: "Current Location" } });
    expect(
      JSON.parse(localStorage.getItem("glimmet_weather_cache")!),
    ).toHaveProperty("geo:35.690,139.692");
  });

  test("a refused position looks the default place up by name", async () => {
    deps = {
      ...deps,
      position: { get: () => Promise.reject(new Error("denied")) },
    };
    const outcome = await loadWeather({ place: null, usePosition: true }, deps);
    expect(geocode).toHaveBeenCalledWith("San Francisco");
    expect(outcome).toMatchObject({
      record: { city: "San Francisco, Somewhere" },
    });
  });

  test("a service failure falls back to this place's own record only, with its age", async () => {
    await loadWeather({ place: "Tokyo", usePosition: false }, deps);
    now += 20 * 60_000;
    forecast.mockRejectedValue(new Error("Unable to contact weather service."));
    const paris = await loadWeather(
      { place: "Paris", usePosition: false },
      deps,
    );
    expect(paris).toEqual({
      kind: "failed",
      error: "Unable to contact weather service.",
    });
    const tokyo = await loadWeather(
      { place: "Tokyo", usePosition: false },
      deps,
    );
    expect(tokyo).toMatchObject({
      kind: "offline",
      ageMs: 20 * 60_000,
      record: { city: "Tokyo, Somewhere" },
    });
  });

  test("an unknown city never shows a cached record", async () => {
    await loadWeather({ place: "Tokyo", usePosition: false }, deps);
    const outcome = await loadWeather(
      { place: "Atlantis", usePosition: false },
      deps,
    );
    expect(outcome).toEqual({
      kind: "failed",
      error: 'City "Atlantis" not found',
    });
  });

  test("with the geocoder down too, the place found earlier still finds its record", async () => {
    await loadWeather({ place: "Tokyo", usePosition: false }, deps);
    now += 30 * 60_000;
    geocode.mockRejectedValue(new Error("Unable to contact weather service."));
    const outcome = await loadWeather(
      { place: "Tokyo", usePosition: false },
      deps,
    );
    expect(outcome).toMatchObject({
      kind: "offline",
      record: { city: "Tokyo, Somewhere" },
    });
  });

  test("an entry that is no weather record is ignored", async () => {
    localStorage.setItem(
      "glimmet_weather_cache",
      JSON.stringify({
        "paris, somewhere": { timestamp: now, data: { city: 1 } },
      }),
    );
    expect(
      (await loadWeather({ place: "Paris", usePosition: false }, deps)).kind,
    ).toBe("live");
  });
});
