/**
 * The captcha gauntlet's ten stages and the puzzles drawn from the game's
 * seed. Everything here is pure: the overlay draws it and reports passes
 * and failures. A stage's hint is a table key.
 */
import type { TextKey } from "../../foundation/i18n/translate.ts";

export const STAGES = [
  { kind: "grid3", hint: "gauntlet_hint_grid3" },
  { kind: "grid4", hint: "gauntlet_hint_grid4" },
  { kind: "slider", hint: "gauntlet_hint_slider" },
  { kind: "text", hint: "gauntlet_hint_text" },
  { kind: "image", hint: "gauntlet_hint_image" },
  { kind: "evasive", hint: "gauntlet_hint_evasive" },
  { kind: "stillness", hint: "gauntlet_hint_stillness" },
  { kind: "colour", hint: "gauntlet_hint_colour" },
  { kind: "maths", hint: "gauntlet_hint_maths" },
  { kind: "devotion", hint: "gauntlet_hint_devotion" },
] as const satisfies readonly { kind: string; hint: TextKey }[];

type StageKind = (typeof STAGES)[number]["kind"];
export const LAST_STAGE = STAGES.length - 1;
export const MAX_SEED = 999_999;

export const TEXT_WORDS = [
  "GLITCHED",
  "CH4OS_N0DE",
  "GL1MM3T_GAUNT",
  "FL4SH_2.0",
  "VOID_SPARK",
  "M4ST3RMIND",
  "LOG1C_COR3",
] as const;

interface GridRule {
  readonly cells: number;
  readonly wanted: number;
  readonly divisor: number;
  readonly step: number;
  readonly zeroSeed: readonly number[];
}

const GRIDS: Readonly<Record<"grid3" | "grid4", GridRule>> = {
  grid3: { cells: 9, wanted: 3, divisor: 3, step: 7, zeroSeed: [0, 2, 7] },
  grid4: {
    cells: 16,
    wanted: 4,
    divisor: 4,
    step: 13,
    zeroSeed: [1, 5, 10, 14],
  },
};

/**
 * The target cells of a grid stage. The sequence A → ⌊A / d⌋ + step settles
 * on a fixed point for some seeds before it has produced enough distinct
 * cells; it stops as soon as a value repeats and the missing cells are the
 * lowest unused ones, so every seed ends with the right number of cells.
 */
export function gridTargets(seed: number, grid: "grid3" | "grid4"): number[] {
  const rule = GRIDS[grid];
  if (seed === 0) return [...rule.zeroSeed];
  const cells: number[] = [];
  const seen = new Set<number>();
  let a = seed;
  while (cells.length < rule.wanted && !seen.has(a)) {
    seen.add(a);
    const cell = a % rule.cells;
    if (!cells.includes(cell)) cells.push(cell);
    a = Math.floor(a / rule.divisor) + rule.step;
  }
  for (let cell = 0; cells.length < rule.wanted; cell++)
    if (!cells.includes(cell)) cells.push(cell);
  return cells;
}

/** A grid passes with exactly the target cells chosen. */
export function gridPasses(
  selection: ReadonlySet<number>,
  targets: readonly number[],
): boolean {
  return (
    selection.size === targets.length && targets.every((t) => selection.has(t))
  );
}

export const SLIDER_GAP = 0.7;
/** The piece's left edge as a fraction of the track, 0.64 to 0.76 inclusive. */
export const sliderPasses = (fraction: number): boolean =>
  fraction >= 0.64 - 1e-9 && fraction <= 0.76 + 1e-9;

export const textWord = (seed: number): string =>
  TEXT_WORDS[seed % TEXT_WORDS.length]!;

export interface CharacterStyle {
  readonly rotateDeg: number;
  readonly shiftPx: number;
  readonly scale: number;
  readonly strongBlur: boolean;
}

export function characterStyle(seed: number, i: number): CharacterStyle {
  return {
    rotateDeg: ((seed + 17 * i) % 30) - 15,
    shiftPx: ((seed + 23 * i) % 16) - 8,
    scale: 0.9 + 0.1 * ((seed + 11 * i) % 4),
    strongBlur: (seed + 7 * i) % 2 === 1,
  };
}

export const textPasses = (typed: string, seed: number): boolean =>
  typed.toUpperCase() === textWord(seed);

/** The image stage: the second of the four is the organic soul. */
export const SOUL_IMAGE = 1;

export const EVASIONS_NEEDED = 5;

export const COLOUR_SQUARES = 16;
export const targetColourIndex = (seed: number): number =>
  (seed + 13) % COLOUR_SQUARES;

export function squareColour(index: number, seed: number): string {
  if (index === targetColourIndex(seed)) return "#FFEE00";
  return index % 2 === 0 ? "rgb(255, 233, 0)" : "rgb(255, 243, 0)";
}

export const MATHS_ANSWERS = ["6x + 5", "3x + 5", "6x", "1 + 1 = 3"] as const;
export const MATHS_CORRECT = "6x + 5";

/** The answers ordered by (first character's code × k) mod 100, ties in table order. */
export function mathsOrder(seed: number): string[] {
  const k = seed === 0 ? 7 : seed;
  const weight = (answer: string) => (answer.charCodeAt(0) * k) % 100;
  return [...MATHS_ANSWERS].sort((a, b) => weight(a) - weight(b));
}

export const DEVOTION_LENGTH = 30;
export const devotionPasses = (text: string): boolean =>
  text.length > DEVOTION_LENGTH;

export const STILLNESS_SECONDS = 10;
