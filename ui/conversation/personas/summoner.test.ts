import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Summoner } from "./summoner.ts";

describe("Summoner", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const make = (devil = false) =>
    new Summoner({
      preference: (persona) => (persona === "flash" ? "zoom" : "random"),
      devilMode: () => devil,
      draw: () => 0,
    });

  it("ignores a second flash summon within the same second and shows the counter", () => {
    const summoner = make();
    summoner.summon("flash");
    expect(summoner.getState()).toEqual({
      playing: { flash: "zoom" },
      flashCooldown: 0.1,
    });
    vi.advanceTimersByTime(500);
    summoner.summon("flash");
    // The first animation still ends on its own timer.
    vi.advanceTimersByTime(500);
    expect(summoner.getState().flashCooldown).toBe(0);
    summoner.summon("flash");
    expect(summoner.getState().flashCooldown).toBe(0.1);
    vi.advanceTimersByTime(2_700);
    expect(summoner.getState().playing).toEqual({});
  });

  it("restarts a persona's animation and ends it after its own duration", () => {
    const summoner = make(true);
    summoner.summon("claude");
    vi.advanceTimersByTime(2_000);
    summoner.summon("claude");
    vi.advanceTimersByTime(2_000);
    expect(summoner.getState().playing).toEqual({ claude: "ink" });
    vi.advanceTimersByTime(700);
    expect(summoner.getState().playing).toEqual({});
  });

  it("plays thinking's devil glitch for ten seconds", () => {
    const summoner = new Summoner({
      preference: () => "random",
      devilMode: () => true,
      draw: () => 0.9,
    });
    summoner.summon("thinking");
    expect(summoner.getState().playing).toEqual({ thinking: "glitch" });
    vi.advanceTimersByTime(9_999);
    expect(summoner.getState().playing).toEqual({ thinking: "glitch" });
    vi.advanceTimersByTime(1);
    expect(summoner.getState().playing).toEqual({});
  });
});
