import { describe, expect, test } from "vitest";
import { addDays, isDayText } from "./days.ts";
import { dailyDigest, upcomingFestivals, weekOf } from "./digest.ts";
import { FESTIVALS } from "./content/festivals.ts";
import { WORDS } from "./content/words.ts";
import { QUOTES } from "./content/quotes.ts";
import { FACTS } from "./content/facts.ts";
import {
  pinnedDays,
  rangeDays,
  recentDays,
  withPin,
  withoutPin,
} from "./timeline.ts";

describe("timeline lists", () => {
  test("recent: today and the nine days before, newest first, across a year", () => {
    expect(recentDays("2026-01-03")).toEqual([
      "2026-01-03",
      "2026-01-02",
      "2026-01-01",
      "2025-12-31",
      "2025-12-30",
      "2025-12-29",
      "2025-12-28",
      "2025-12-27",
      "2025-12-26",
      "2025-12-25",
    ]);
  });

  test.each([
    ["2026-01-01", "2026-03-01", 30, "2026-01-30", "2026-01-01"],
    ["2026-02-27", "2026-03-02", 4, "2026-03-02", "2026-02-27"],
    ["2028-02-28", "2028-03-01", 3, "2028-03-01", "2028-02-28"],
    ["2026-05-05", "2026-05-05", 1, "2026-05-05", "2026-05-05"],
  ])(
    "range %s..%s lists %i days, %s to %s",
    (start, end, count, first, last) => {
      const days = rangeDays(start, end);
      expect(days).toHaveLength(count);
      expect(days[0]).toBe(first);
      expect(days.at(-1)).toBe(last);
    },
  );

  test.each([
    ["2026-03-02", "2026-03-01"],
    ["2026-02-30", "2026-03-05"],
    ["", "2026-03-05"],
    ["2026-03-01", "soon"],
  ])("range %s..%s lists nothing", (start, end) => {
    expect(rangeDays(start, end)).toEqual([]);
  });

  test("pins: twice keeps one, invalid days are refused, list newest first", () => {
    let pins = withPin([], "2026-01-28");
    pins = withPin(pins, "2026-01-28");
    pins = withPin(pins, "2026-02-30");
    pins = withPin(pins, "");
    pins = withPin(pins, "2026-10-31");
    expect(pins).toEqual(["2026-01-28", "2026-10-31"]);
    expect(pinnedDays([...pins, "2026-01-28"])).toEqual([
      "2026-10-31",
      "2026-01-28",
    ]);
    expect(withoutPin(pins, "2026-01-28")).toEqual(["2026-10-31"]);
  });

  test("day arithmetic keeps to real days", () => {
    expect(addDays("2024-02-28", 1)).toBe("2024-02-29");
    expect(addDays("2025-02-28", 1)).toBe("2025-03-01");
    expect(isDayText("2025-02-29")).toBe(false);
  });
});

describe("dailyDigest", () => {
  // 2026-03-15 local noon: D = 26 + 3 × 31 + 15 = 134.
  const now = new Date(2026, 2, 15, 12);
  test("word, quote and fact at D modulo each table's length", () => {
    const digest = dailyDigest([], now, "en-US");
    expect(digest.word).toBe(WORDS[134 % WORDS.length]);
    expect(digest.quote).toBe(QUOTES[134 % QUOTES.length]);
    expect(digest.fact).toBe(FACTS[134 % FACTS.length]);
    expect(digest.festivals).toEqual(FESTIVALS["3-15"] ?? []);
  });

  test("the week runs Sunday to Saturday with its visits; all seven make a hero", () => {
    const week = weekOf("2026-03-15");
    expect(week[0]).toBe("2026-03-15"); // a Sunday
    expect(week[6]).toBe("2026-03-21");
    const partial = dailyDigest(week.slice(0, 6), now, "en-US");
    expect(partial.weekInfo.map((d) => d.label)).toEqual([
      "Sun",
      "Mon",
      "Tue",
      "Wed",
      "Thu",
      "Fri",
      "Sat",
    ]);
    expect(partial.weekInfo.map((d) => d.visited)).toEqual([
      true,
      true,
      true,
      true,
      true,
      true,
      false,
    ]);
    expect(partial.isWeekHero).toBe(false);
    expect(dailyDigest(week, now, "en-US").isWeekHero).toBe(true);
    // 3-20 and 3-21 are festival days of that week.
    expect(partial.weekInfo[6]!.events.map((e) => e.name)).toContain(
      "World Poetry Day",
    );
  });

  test("the day is the device's local day, as in the visit log", () => {
    // 23:30 local on the 14th is the 14th, whatever UTC says.
    const late = new Date(2026, 2, 14, 23, 30);
    expect(dailyDigest([], late).today).toBe("2026-03-14");
  });
});

describe("upcomingFestivals", () => {
  test("near the year's end only the days still to come are listed", () => {
    expect(upcomingFestivals("2026-12-25").map((f) => f.date)).toEqual([
      "12/26",
      "12/31",
    ]);
  });

  test("strictly after today, three of them", () => {
    expect(upcomingFestivals("2026-03-20")).toEqual([
      { name: "World Poetry Day", date: "3/21" },
      { name: "World Water Day", date: "3/22" },
      { name: "World Meteorological Day", date: "3/23" },
    ]);
  });

  test("after the year's last festival: the year's first three", () => {
    expect(upcomingFestivals("2026-12-31").map((f) => f.date)).toEqual([
      "1/1",
      "1/4",
      "1/6",
    ]);
  });
});

describe("content tables", () => {
  test("have the sizes and shapes the page relies on", () => {
    expect([WORDS.length, QUOTES.length, FACTS.length]).toEqual([102, 88, 109]);
    const keys = Object.keys(FESTIVALS);
    expect(keys).toHaveLength(125);
    expect(Object.values(FESTIVALS).flat()).toHaveLength(152);
    for (const key of keys) {
      const [m, d] = key.split("-").map(Number);
      expect(
        isDayText(
          `2028-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`,
        ),
        key,
      ).toBe(true);
      expect(FESTIVALS[key]!.length).toBeGreaterThan(0);
    }
    expect(FESTIVALS["12-25"]![0]!.name).toBe("Christmas Day");
  });
});
