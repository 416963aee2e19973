import { describe, expect, it, vi } from "vitest";
import { loadLanguage } from "../../foundation/i18n/translate.ts";
import { CITY_TIMES } from "./cities.ts";
import { findCity } from "./cityMatch.ts";
import { clockView, comparisonRows, differenceLine } from "./clockView.ts";
import { createTicker } from "./ticker.ts";
import { zoneOffsetMinutes } from "./zones.ts";

describe("finding the asked city", () => {
  it.each([
    ["time in tokyo", "Tokyo, Japan"],
    ["time la", "Los Angeles, USA"], // short keyword, incomplete match
    ["time in india", "Delhi, India"], // "in" is a stop word, "india" counts
    ["clock: New-York?", "New York, USA"],
    ["time in new york city", "New York, USA"],
    ["time in Mexico City", "Mexico City, Mexico"], // "mexico city" beats "mexico"
    ["timezone san francisco", "Los Angeles, USA"],
    ["what time is it in (Paris)", "Paris, France"], // "paris" beats the short "it"
    ["time in sf or tokyo", "Tokyo, Japan"], // complete before incomplete
    ["time uk", "London, UK"],
    ["time in kiev", "Kyiv, Ukraine"],
    ["time chennai", "Chennai, India"],
    ["time in dallas texas", "Houston, USA"],
    ["time at the place", null], // stop words only
    ["time", null],
    ["time in atlantis", null],
    ["time latvia", null], // "la" must stand as a whole word
  ])("%s → %s", (prompt, name) => {
    expect(findCity(prompt)?.name ?? null).toBe(name);
  });

  it("breaks ties by comma, name length and table order", () => {
    const rows = [
      { name: "Alpha", timeZone: "UTC", flag: "", keywords: ["zz"] },
      { name: "Beta, Land", timeZone: "UTC", flag: "", keywords: ["zz"] },
      {
        name: "Gamma, Longer Land",
        timeZone: "UTC",
        flag: "",
        keywords: ["zz"],
      },
      {
        name: "Delta, Longer Land",
        timeZone: "UTC",
        flag: "",
        keywords: ["zz"],
      },
    ];
    expect(findCity("time zz", rows)?.name).toBe("Gamma, Longer Land");
    expect(findCity("time zz", rows.slice(0, 2))?.name).toBe("Beta, Land");
  });

  it("holds 55 rows, each with a zone this runtime can format", () => {
    expect(CITY_TIMES).toHaveLength(55);
    const log = vi.fn();
    for (const row of CITY_TIMES)
      zoneOffsetMinutes(row.timeZone, new Date(), log);
    expect(log).not.toHaveBeenCalled();
  });
});

describe("zone offsets and the clock's texts", () => {
  // 2026-01-05 23:30:05 UTC, a Monday.
  const now = new Date(Date.UTC(2026, 0, 5, 23, 30, 5));
  const tokyo = findCity("time tokyo");

  it.each([
    ["Asia/Tokyo", 540],
    ["Asia/Kolkata", 330],
    ["America/New_York", -300],
    ["Australia/Sydney", 660], // summer time in January
    ["UTC", 0],
  ])("%s is %i minutes east of UTC", (zone, minutes) => {
    expect(zoneOffsetMinutes(zone, now)).toBe(minutes);
  });

  it("gives offset 0 for a zone it cannot format and logs that once", () => {
    const log = vi.fn();
    expect(zoneOffsetMinutes("Mars/Olympus_Mons", now, log)).toBe(0);
    expect(zoneOffsetMinutes("Mars/Olympus_Mons", now, log)).toBe(0);
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0]![0]).toBe(
      "Error calculating timezone offset minutes:",
    );
  });

  it.each([
    [540, 0, "9 hours ahead of you"],
    [330, 0, "5.5 hours ahead of you"],
    [0, 60, "1 hour behind you"],
    [-300, 60, "6 hours behind you"],
    [345, 0, "5.8 hours ahead of you"],
    [120, 120, "the same time as your local time"],
  ])("city %i, local %i: %s", (city, local, text) => {
    expect(differenceLine("Oslo", city, local)).toBe(`Oslo is ${text}.`);
  });

  it("draws the local box, the city with its day badge and the difference", () => {
    const view = clockView(tokyo, now, { localOffset: 0, localZone: "UTC" });
    expect(view.local).toEqual({
      label: "Your Local Time 📍",
      time: "11:30:05 PM",
      date: "Mon, Jan 5, 2026",
    });
    expect(view.remote).toEqual({
      label: "Tokyo, Japan",
      flag: "🇯🇵",
      time: "08:30:05 AM",
      date: "Tue, Jan 6, 2026",
      badge: "Tomorrow",
    });
    expect(view.difference).toBe(" Tokyo, Japan is 9 hours ahead of you.");
  });

  it("marks a city still on the day before as Yesterday", () => {
    const early = new Date(Date.UTC(2026, 0, 6, 2, 0, 0));
    const view = clockView(findCity("time la"), early, {
      localOffset: 60,
      localZone: "Europe/Paris",
    });
    expect(view.remote.badge).toBe("Yesterday");
    expect(view.difference).toBe(" Los Angeles, USA is 9 hours behind you.");
  });

  it.each([
    [
      0,
      "ja",
      "あなたの現地時刻 📍",
      " Tokyo, Japan はあなたより 9 時間進んでいます。",
    ],
    [
      480,
      "fr",
      "Votre heure locale 📍",
      " Tokyo, Japan a 1 heure d'avance sur vous.",
    ],
    [
      540,
      "de",
      "Deine Ortszeit 📍",
      " In Tokyo, Japan ist es genauso spät wie bei dir.",
    ],
    [
      600,
      "es",
      "Tu hora local 📍",
      " Tokyo, Japan va 1 hora por detrás de ti.",
    ],
  ])(
    "local offset %i beside Tokyo: reads in %s",
    async (localOffset, language, local, difference) => {
      await loadLanguage(language);
      const view = clockView(tokyo, now, {
        localOffset,
        localZone: "UTC",
        language,
      });
      expect(view.local.label).toBe(local);
      expect(view.difference).toBe(difference);
    },
  );

  it("writes the dates and times in the chosen language's own form", async () => {
    await loadLanguage("ja");
    const view = clockView(tokyo, now, {
      localOffset: 0,
      localZone: "UTC",
      language: "ja",
    });
    expect(view.local).toMatchObject({
      time: "23:30:05",
      date: "2026年1月5日(月)",
    });
    expect(view.remote).toMatchObject({
      time: "08:30:05",
      date: "2026年1月6日(火)",
    });
    const utc = clockView(null, now, { localZone: "UTC", language: "ja" });
    expect(utc.remote.time).toBe("23:30:05 UTC");
  });

  it("shows UTC and no difference when no city was asked", () => {
    const view = clockView(null, now, { localOffset: 0, localZone: "UTC" });
    expect(view.remote).toEqual({
      label: "Coordinated Universal Time (UTC)",
      time: "11:30:05 PM UTC",
      date: "Mon, Jan 5, 2026",
    });
    expect(view.difference).toBeNull();
  });

  it("leaves the found city out of the comparisons", () => {
    expect(comparisonRows(tokyo).map((r) => r.name)).toEqual([
      "London",
      "New York",
      "Paris",
      "Sydney",
    ]);
    expect(comparisonRows(null)).toHaveLength(5);
  });
});

describe("the shared ticker", () => {
  it("runs one timer for all listeners, on whole seconds, only while listened to", () => {
    let time = 10_250;
    const timers: { run: () => void; at: number }[] = [];
    const ticker = createTicker({
      now: () => time,
      setTimeout: (run, ms) => {
        const timer = { run, at: time + ms };
        timers.push(timer);
        return timer;
      },
      clearTimeout: (handle) =>
        timers.splice(timers.indexOf(handle as never), 1),
    });
    const seen: number[] = [];
    const leaves = Array.from({ length: 20 }, () =>
      ticker.subscribe(() => seen.push(ticker.now())),
    );
    expect(timers).toHaveLength(1);
    expect(timers[0]!.at).toBe(11_000);

    time = 11_000;
    timers.shift()!.run();
    expect(seen).toEqual(Array(20).fill(11_000));
    expect(timers).toHaveLength(1);

    leaves.forEach((leave) => leave());
    expect(timers).toHaveLength(0);
    expect(ticker.size()).toBe(0);
  });
});
