import { describe, expect, test } from "vitest";
import { CLOSED, gauntletStep, type GauntletState } from "./game.ts";
import {
  characterStyle,
  devotionPasses,
  gridPasses,
  gridTargets,
  MAX_SEED,
  mathsOrder,
  sliderPasses,
  squareColour,
  targetColourIndex,
  textPasses,
  textWord,
} from "./stages.ts";

describe("seeded puzzles", () => {
  test("seed 0: cells 0, 2, 7 and 1, 5, 10, 14; GLITCHED; yellow at 13", () => {
    expect(gridTargets(0, "grid3")).toEqual([0, 2, 7]);
    expect(gridTargets(0, "grid4")).toEqual([1, 5, 10, 14]);
    expect(textWord(0)).toBe("GLITCHED");
    expect(targetColourIndex(0)).toBe(13);
    expect(squareColour(13, 0)).toBe("#FFEE00");
    expect(squareColour(12, 0)).toBe("rgb(255, 233, 0)");
    expect(squareColour(11, 0)).toBe("rgb(255, 243, 0)");
  });

  test("a sequence that settles on its fixed point is completed with the lowest unused cells", () => {
    // Seed 10: A stays 10 (cell 1) in stage 1.
    expect(gridTargets(10, "grid3")).toEqual([1, 0, 2]);
    // Seed 17 in stage 2: A stays 17 (cell 1).
    expect(gridTargets(17, "grid4")).toEqual([1, 0, 2, 3]);
    // A seed that needs no filling keeps the sequence's own order.
    expect(gridTargets(5, "grid3")).toEqual([5, 8, 0]);
  });

  test("every seed ends with three and four distinct cells in range", () => {
    for (let seed = 0; seed <= MAX_SEED; seed++) {
      const three = gridTargets(seed, "grid3");
      const four = gridTargets(seed, "grid4");
      if (
        new Set(three).size !== 3 ||
        three.some((c) => c < 0 || c > 8) ||
        new Set(four).size !== 4 ||
        four.some((c) => c < 0 || c > 15)
      )
        throw new Error(`seed ${seed}: ${three} / ${four}`);
    }
  });

  test.each([
    [new Set([0, 2, 7]), true],
    [new Set([0, 2]), false],
    [new Set([0, 2, 7, 8]), false],
    [new Set([0, 2, 8]), false],
  ])("grid selection %o passes: %s", (selection, passes) => {
    expect(gridPasses(selection, [0, 2, 7])).toBe(passes);
  });

  test.each([
    [0.63, false],
    [0.64, true],
    [0.7, true],
    [0.76, true],
    [0.7600001, false],
    [0.77, false],
  ])("slider at %f passes: %s", (fraction, passes) => {
    expect(sliderPasses(fraction)).toBe(passes);
  });

  test.each([
    ["x".repeat(30), false],
    ["x".repeat(31), true],
  ])("devotion %s passes: %s", (text, passes) => {
    expect(devotionPasses(text)).toBe(passes);
  });

  test("the text stage ignores case; the characters follow the seed", () => {
    expect(textPasses("glitched", 0)).toBe(true);
    expect(textPasses("GLITCHE", 0)).toBe(false);
    // i = 1: (17 mod 30) − 15, (23 mod 16) − 8, 0.9 + 0.1 × (11 mod 4), 7 odd.
    const second = characterStyle(0, 1);
    expect([second.rotateDeg, second.shiftPx, second.strongBlur]).toEqual([
      2,
      -1,
      true,
    ]);
    expect(second.scale).toBeCloseTo(1.2);
    expect(characterStyle(0, 0)).toMatchObject({
      rotateDeg: -15,
      shiftPx: -8,
      strongBlur: false,
    });
  });

  test("maths answers ordered by the seed, ties kept in table order", () => {
    // k = 7: "6" 54×7=378→78, "3" 51×7=357→57, "1" 49×7=343→43.
    expect(mathsOrder(0)).toEqual(["1 + 1 = 3", "3x + 5", "6x + 5", "6x"]);
    // k = 100: every weight 0, the table's order.
    expect(mathsOrder(100)).toEqual(["6x + 5", "3x + 5", "6x", "1 + 1 = 3"]);
  });
});

describe("game", () => {
  const run = (events: Parameters<typeof gauntletStep>[1][]) =>
    events.reduce<GauntletState>(gauntletStep, CLOSED);

  test("ten passes complete the game; a failure never moves back", () => {
    let state = run([{ type: "open", seed: 42 }]);
    for (let i = 0; i < 4; i++) state = gauntletStep(state, { type: "pass" });
    state = gauntletStep(state, { type: "fail" });
    expect(state).toMatchObject({ stage: 4, status: "fail" });
    state = gauntletStep(state, { type: "recover" });
    for (let i = 0; i < 5; i++) state = gauntletStep(state, { type: "pass" });
    expect(state).toMatchObject({ stage: 9, status: "idle" });
    state = gauntletStep(state, { type: "pass" });
    expect(state).toMatchObject({ stage: 9, status: "complete" });
    expect(gauntletStep(state, { type: "fail" }).status).toBe("complete");
  });

  test("moving on or closing resets the evasions and the selection", () => {
    const state = run([
      { type: "open", seed: 0 },
      { type: "evade" },
      { type: "toggleCell", cell: 3 },
    ]);
    expect(state.evasions).toBe(1);
    const next = gauntletStep(state, { type: "pass" });
    expect([next.evasions, next.selection.size]).toEqual([0, 0]);
    expect(gauntletStep(state, { type: "close" })).toMatchObject({
      open: false,
      stage: 0,
      status: "idle",
      evasions: 0,
    });
  });
});
