/**
 * The calculator: normalise the prompt, then let the first solver whose
 * pattern fits answer it — equations, percentage, square root, power,
 * one arithmetic operation, a longer expression — or say it is unsupported.
 */
import {
  arithmetic,
  ARITHMETIC,
  percentage,
  PERCENTAGE,
  power,
  POWER,
  squareRoot,
  SQUARE_ROOT,
} from "./engines.ts";
import { solveEquation } from "./equations.ts";
import { expressionRun, general } from "./general.ts";
import { normalise, withoutCommandWord } from "./normalise.ts";
import { numberForms, type NumberForms } from "./numberForms.ts";
import type { Solution } from "./solution.ts";

export type { Solution } from "./solution.ts";

/**
 * Whether the operation matched at [start, end) is one link of a longer
 * chain ("2 + 2 * 3", "-2 + 3", "2^3 + 1"): answering the one link alone
 * would give a wrong result, so the whole expression goes to the parser.
 */
function partOfLongerExpression(
  text: string,
  start: number,
  end: number,
): boolean {
  const before = text.slice(0, start).trimEnd().at(-1) ?? "";
  const after = text.slice(end).trimStart()[0] ?? "";
  return /[-+*/%^()]/.test(before) || /[-+*/%^()\d.]/.test(after);
}

function unsupported(prompt: string): Solution {
  return {
    mode: "Unsupported",
    expression: prompt,
    result: "Unsupported Expression",
    steps: [
      `Input: "${prompt}"`,
      "No standard arithmetic patterns were detected.",
      "Ensure the expression contains numbers and basic operations (e.g., +, -, *, /, %, ^, sqrt).",
    ],
  };
}

export function solve(
  prompt: string,
  forms: NumberForms = numberForms(),
): Solution {
  const trimmed = prompt.trim();
  const text = normalise(prompt);

  const equation = solveEquation(withoutCommandWord(text), forms);
  if (equation) return equation;

  let m = PERCENTAGE.exec(text);
  if (m) return percentage(m, forms);
  m = SQUARE_ROOT.exec(text);
  if (m) return squareRoot(m, forms);

  const run = expressionRun(text);
  const chained = (match: RegExpExecArray) =>
    run !== null &&
    partOfLongerExpression(text, match.index, match.index + match[0].length);
  m = POWER.exec(text);
  if (m && !chained(m)) return power(m, forms);
  const op = ARITHMETIC.exec(text);
  if (op && !chained(op)) return arithmetic(op, forms);
  if (run) return general(run, trimmed, forms);
  return unsupported(trimmed);
}
