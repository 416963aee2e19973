import { describe, expect, it } from "vitest";
import {
  candidatesFor,
  detectionOutcome,
  detectSmartCard,
  firstWord,
} from "./detection.ts";
import { createCatalogue } from "./entries.ts";
import type { CardEntry, Catalogue } from "./types.ts";

const catalogue = createCatalogue();

describe("first word", () => {
  it.each([
    ["Weather, tomorrow?", "weather"],
    ["(weather in Rome)", "weather"],
    ["  CALC 2+2", "calc"],
    ["sqrt(16)", "sqrt(16"], // only the ends are stripped
    ["...", ""],
    ["", ""],
    ["   ", ""],
    [42, ""],
    [null, ""],
  ])("%j → %j", (prompt, word) => {
    expect(firstWord(prompt)).toBe(word);
  });
});

describe("the card detector on the full catalogue", () => {
  it.each([
    ["calc 2+2*3", "Calculator"],
    ["sqrt 16", "Calculator"],
    ["time la", "Time"],
    ["Weather, tomorrow?", "Weather"],
    ["(weather in Rome)", "Weather"],
    ["map search coffee", "Maps"],
    ["play believer", "Music"],
    ["film noir picks", "Movies"],
    ["headlines today", "News"],
    ["standings premier league", "Sports"],
    ["Calculate 5 + 5", null], // "calculate" is no keyword
    ["What time is it?", null], // only the first word counts
    ["", null],
    ["   ", null],
    [undefined, null],
    [{ text: "calc 1+1" }, null],
  ])("%j → %s", (prompt, type) => {
    expect(detectSmartCard(prompt, catalogue)).toBe(type);
  });

  it("labels candidates by their entry's look at the prompt", () => {
    expect(candidatesFor("calc 15% of 200", catalogue)).toEqual([
      {
        id: "calculator",
        name: "Calculator",
        displayName: "Calculator",
        cardType: "Calculator",
        resolverLabel: "🧮 Solve mathematical expression",
        confidenceScore: 0.95,
        matchingReason: 'First word "calc" matches command keyword',
      },
    ]);
    expect(candidatesFor("math please", catalogue)[0]).toMatchObject({
      resolverLabel: "🧮 Calculator Solver",
      confidenceScore: 0.85,
    });
    expect(
      candidatesFor("clock london and paris", catalogue)[0]!.resolverLabel,
    ).toBe("⏰ Current Time (London)");
    expect(candidatesFor("time", catalogue)[0]!.resolverLabel).toBe(
      "⏰ Current Time (Local)",
    );
    expect(candidatesFor("song Believer", catalogue)[0]!.resolverLabel).toBe(
      '🎵 Play "Believer"',
    );
  });

  it("gives every keyword to one entry only", () => {
    const words = catalogue.flatMap((entry) => entry.keywords);
    expect(new Set(words).size).toBe(words.length);
  });
});

// A later card may take a word another card already has: "match" here is
// both the sports card's and a fixture's, which is where the resolver shows.
const entry = (
  id: string,
  cardType: CardEntry["cardType"],
  keywords: string[],
  score: number | null,
): CardEntry => ({
  id,
  name: id,
  cardType,
  icon: "",
  keywords,
  evaluate: () =>
    score === null
      ? null
      : { confidenceScore: score, resolverLabel: `${id} label` },
});

describe("a catalogue with a shared word", () => {
  const shared = (
    sportsScore: number | null,
    mapsScore: number | null,
  ): Catalogue => [
    entry("sports", "Sports", ["match", "score"], sportsScore),
    entry("maps", "Maps", ["match", "where"], mapsScore),
  ];

  it.each([
    // sports score, maps score, detector answer, order of candidates
    [0.95, 0.95, "IntentResolver", ["sports", "maps"]], // tie keeps catalogue order
    [0.95, 0.81, "IntentResolver", ["sports", "maps"]], // lead under 0.15
    [0.95, 0.8, "Sports", ["sports", "maps"]], // lead of exactly 0.15 dominates
    [0.5, 0.9, "Maps", ["maps", "sports"]], // sorted by score
    [null, 0.2, "Sports", ["sports", "maps"]], // no evaluation → 0.95
    [0, 0.95, "IntentResolver", ["sports", "maps"]], // score 0 counts as none
  ])("sports %s, maps %s → %s", (s, m, type, order) => {
    const catalogue = shared(s, m);
    expect(detectSmartCard("match tonight", catalogue)).toBe(type);
    expect(candidatesFor("match tonight", catalogue).map((c) => c.id)).toEqual(
      order,
    );
  });

  it("names the resolver's options and no dominant card", () => {
    const outcome = detectionOutcome(
      candidatesFor("match tonight", shared(0.9, 0.9)),
    );
    expect(outcome.showResolver).toBe(true);
    expect(outcome.dominantCard).toBeNull();
    expect(outcome.options.map((o) => o.resolverLabel)).toEqual([
      "sports label",
      "maps label",
    ]);
    const single = detectionOutcome(
      candidatesFor("where to", shared(0.9, 0.9)),
    );
    expect(single).toMatchObject({
      showResolver: false,
      dominantCard: { id: "maps", name: "maps" },
    });
  });
});
