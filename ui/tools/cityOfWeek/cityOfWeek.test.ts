import { describe, expect, test } from "vitest";
import { cityOfWeek, WEEK_MS } from "./cities.ts";
import { fetchCityWeather } from "./cityWeather.ts";

describe("the city of the week", () => {
  test.each([
    [0, "Paris"],
    [1, "Tokyo"],
    [11, "Barcelona"],
    [12, "Paris"],
    [2928, "Paris"],
  ])("week %i is %s", (week, city) => {
    expect(cityOfWeek(week * WEEK_MS).city).toBe(city);
    expect(cityOfWeek((week + 1) * WEEK_MS - 1).city).toBe(city);
  });
});

describe("its weather", () => {
  const answer = (status: number, body: unknown) => () =>
    Promise.resolve(new Response(JSON.stringify(body), { status }));

  test("reads the rounded temperature, the code and the humidity", async () => {
    const weather = await fetchCityWeather(
      { lat: 1, lon: 2 },
      answer(200, {
        current: {
          temperature_2m: 21.6,
          weather_code: 2,
          relative_humidity_2m: 64,
        },
      }),
      "https://meteo.test",
    );
    expect(weather).toEqual({ temp: 22, code: 2, humidity: 64 });
  });

  test.each([
    ["a failed status", answer(500, { error: true })],
    ["an answer without current", answer(200, {})],
  ])("%s fails", async (_, fetcher) => {
    await expect(
      fetchCityWeather({ lat: 1, lon: 2 }, fetcher, "https://meteo.test"),
    ).rejects.toThrow("Weather request failed");
  });
});
