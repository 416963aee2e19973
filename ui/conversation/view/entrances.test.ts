import { describe, expect, it } from "vitest";
import { createEntrances, entranceDelay } from "./entrances.ts";

describe("card entrances", () => {
  it("dates what the view opened with to its opening, later arrivals to their first draw", () => {
    let clock = 1_000;
    const entrances = createEntrances(["old"], () => clock);
    clock = 5_000;
    expect(entrances.startOf("old")).toBe(1_000);
    expect(entrances.startOf("new")).toBe(5_000);
    clock = 9_000;
    expect(entrances.startOf("new")).toBe(5_000);
  });

  it.each([
    ["drawn as its turn appears", 0, 3, 0.3],
    ["drawn a little later, mid-way", 200, 3, 0.1],
    ["drawn after its own start, still moving", 350, 1, -0.25],
    ["drawn once it would have ended", 451, 1, null],
    ["drawn long after (scrolled back to)", 60_000, 0, null],
  ])("a card %s", (_name, elapsedMs, position, delay) => {
    const got = entranceDelay(0, position, elapsedMs);
    if (delay === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(delay, 5);
  });
});
