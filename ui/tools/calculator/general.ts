/** Expressions of several operations, read by the calculator's own parser. */
import {
  evaluateArithmetic,
  ExpressionError,
  UndefinedResult,
} from "./expression.ts";
import type { NumberForms } from "./numberForms.ts";
import { UNDEFINED, type Solution } from "./solution.ts";

/** The longest expression the general solver takes, in characters. */
export const MAX_GENERAL_LENGTH = 100;

// A run of expression characters; "^" reads as a power like "**".
const RUN = /[\d+\-*/%^.()\s]{3,}/;

/**
 * The first run of expression characters in the text, trimmed, when it is
 * longer than 2 characters; a run longer than the limit is refused whole
 * rather than cut, so a long sum is never answered with a part of it.
 */
export function expressionRun(
  text: string,
): { run: string; tooLong: boolean } | null {
  const run = RUN.exec(text)?.[0].trim();
  if (run === undefined || run.length <= 2) return null;
  return { run, tooLong: run.length > MAX_GENERAL_LENGTH };
}

export function unparseable(prompt: string, extra: string[] = []): Solution {
  return {
    mode: "General Solver",
    expression: prompt,
    result: "Click Standard Mode",
    steps: [
      `Expression: "${prompt}"`,
      "Unable to parse mathematical structure automatically.",
      "Please check syntax or use the manual solver.",
      ...extra,
    ],
  };
}

export function general(
  found: { run: string; tooLong: boolean },
  prompt: string,
  forms: NumberForms,
): Solution {
  if (found.tooLong)
    return unparseable(prompt, [
      `Expressions are limited to ${MAX_GENERAL_LENGTH} characters.`,
    ]);
  let result: string;
  const notes: string[] = [];
  try {
    result = forms.locale(evaluateArithmetic(found.run), 4);
  } catch (error) {
    if (error instanceof UndefinedResult) {
      result = UNDEFINED;
      notes.push("  Division by zero is mathematically undefined.");
    } else if (error instanceof ExpressionError) {
      return unparseable(prompt);
    } else {
      throw error;
    }
  }
  return {
    mode: "General Solver",
    expression: found.run,
    result,
    steps: [
      `Analyze the multi-step mathematical expression: ${found.run}`,
      "Follow the standard Order of Operations (PEMDAS / BODMAS):",
      "  1. Parentheses & Brackets first",
      "  2. Exponents, Powers & Roots next",
      "  3. Multiplication & Division from left to right",
      "  4. Addition & Subtraction from left to right",
      "Step 1: Perform evaluations sequentially according to operator precedence:",
      ...notes,
      `  Calculated result = ${result}`,
    ],
  };
}
