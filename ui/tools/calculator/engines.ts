/**
 * The one-operation engines: percentage, square root, power and the four
 * arithmetic operations with remainder, each with its worked steps.
 */
import type { NumberForms } from "./numberForms.ts";
import { NUM, UNDEFINED, type Solution } from "./solution.ts";

// (?<!\d) starts a number where a run of digits starts: the same first
// occurrence, found in time linear in the text.
export const PERCENTAGE = new RegExp(
  String.raw`(?<!\d)(${NUM})\s*(?:percent|%)\s*of\s*(${NUM})`,
  "i",
);
export const SQUARE_ROOT = new RegExp(
  String.raw`(?:sqrt|square root)\s*(?:of)?\s*\(?\s*(${NUM})\s*\)?`,
  "i",
);
export const POWER = new RegExp(
  String.raw`(?<!\d)(${NUM})\s*(?:(?:\^|\*\*|to the power of)\s*(${NUM})|(squared|cubed))`,
  "i",
);
export const ARITHMETIC = new RegExp(
  String.raw`(?<!\d)(${NUM})\s*([+\-*/%])\s*(${NUM})`,
);

export function percentage(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const [p, t] = [Number(m[1]), Number(m[2])];
  const fraction = p / 100;
  const value = fraction * t;
  const result = locale(value, 4);
  return {
    mode: "Percentage Engine",
    expression: `${plain(p)}% of ${plain(t)}`,
    result,
    steps: [
      `Identify the percentage (P = ${plain(p)}%) and the total value (T = ${plain(t)}).`,
      "Write down the percentage formula: Result = (P / 100) * T",
      "Step 1: Convert the percentage to a decimal fraction by dividing by 100:",
      `  ${plain(p)} / 100 = ${locale(fraction, 6)}`,
      "Step 2: Multiply this decimal fraction by the total value:",
      `  ${locale(fraction, 6)} * ${plain(t)} = ${locale(value, 4)}`,
      "Step 3: State the final solved value:",
      `  Result = ${result}`,
    ],
  };
}

export function squareRoot(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const n = Number(m[1]);
  const r = Math.sqrt(n);
  const result = locale(r, 4);
  const identify = `Identify the input number to find the square root of: V = ${plain(n)}`;
  if (Number.isInteger(r))
    return {
      mode: "Algebra Core",
      expression: `√${plain(n)}`,
      result,
      steps: [
        identify,
        `Step 1: Set up the square root equation: x² = ${plain(n)}`,
        `Step 2: Find a positive integer which, when multiplied by itself, equals ${plain(n)}:`,
        `  ${plain(r)} * ${plain(r)} = ${plain(n)}`,
        `Step 3: Therefore, the exact principal square root is ${plain(r)}.`,
      ],
    };
  const [lo, hi] = [Math.floor(r), Math.ceil(r)];
  return {
    mode: "Algebra Core",
    expression: `√${plain(n)}`,
    result,
    steps: [
      identify,
      "Step 1: Determine the closest bounding perfect squares:",
      `  ${plain(lo * lo)} < ${plain(n)} < ${plain(hi * hi)}`,
      `  Therefore, the square root lies between ${plain(lo)} and ${plain(hi)}.`,
      "Step 2: Apply numerical square root calculation (Newton's approximation method):",
      `  √${plain(n)} ≈ ${locale(r, 6)}`,
      "Step 3: Round the value to 4 decimal places:",
      `  √${plain(n)} ≈ ${result}`,
    ],
  };
}

export function power(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const base = Number(m[1]);
  const word = m[3]?.toLowerCase();
  const exponent = word === "squared" ? 2 : word === "cubed" ? 3 : Number(m[2]);
  const value = base ** exponent;
  const result = locale(value, 4);
  const [b, e] = [plain(base), plain(exponent)];
  const identify = `Identify the base (B = ${b}) and the exponent (E = ${e}).`;
  const expanded =
    Number.isInteger(exponent) && exponent >= 0 && exponent <= 15;
  return {
    mode: "Exponent Engine",
    expression: `${b}^${e}`,
    result,
    steps: expanded
      ? [
          identify,
          "An exponent represents the number of times the base is multiplied by itself.",
          "Step 1: Expand the exponential expression into repeated multiplication:",
          `  ${exponent === 0 ? "1" : Array<string>(exponent).fill(b).join(" * ")}`,
          "Step 2: Sequentially multiply the values to solve:",
          `  ${b}^${e} = ${locale(value, 4)}`,
        ]
      : [
          identify,
          "Step 1: Apply the exponential power formula: B^E",
          "Step 2: Compute the power:",
          `  ${b} raised to the power of ${e} = ${locale(value, 6)}`,
          "Step 3: Round the result to 4 decimal places:",
          `  Result = ${result}`,
        ],
  };
}

const OPERATOR_WORDS: Readonly<Record<string, string>> = {
  "+": "addition",
  "-": "subtraction",
  "*": "multiplication",
  "/": "division",
  "%": "modulo",
};

function operatorLines(
  a: number,
  op: string,
  b: number,
  value: number,
  forms: NumberForms,
): string[] {
  const { plain, standard } = forms;
  const [x, y] = [plain(a), plain(b)];
  switch (op) {
    case "+":
      return [
        "Line up the numbers by their place values (hundreds, tens, units, tenths).",
        "Step 1: Add the columns from right to left, carrying values over if needed:",
        `  ${x} + ${y} = ${standard(value)}`,
      ];
    case "-":
      return [
        "Align the numbers vertically, putting the smaller number under the larger one.",
        "Step 1: Subtract column by column from right to left, borrowing from the next column if needed:",
        `  ${x} - ${y} = ${standard(value)}`,
      ];
    case "*": {
      if (!(Number.isInteger(b) && b > 10 && b < 100))
        return [
          "Perform standard multiplication of the two values:",
          `  ${x} * ${y} = ${standard(value)}`,
        ];
      const tens = Math.floor(b / 10) * 10;
      const units = b % 10;
      return [
        `Break down the multiplier (${y}) into tens and units: ${tens} + ${units}`,
        `Step 1: Multiply ${x} by the tens component: ${x} * ${tens} = ${standard(a * tens)}`,
        `Step 2: Multiply ${x} by the units component: ${x} * ${units} = ${standard(a * units)}`,
        "Step 3: Sum the two partial products together:",
        `  ${standard(a * tens)} + ${standard(a * units)} = ${standard(value)}`,
      ];
    }
    case "/":
      return b === 0
        ? ["Division by zero is mathematically undefined."]
        : [
            `Set up the division problem: dividend (${x}) divided by divisor (${y})`,
            "Step 1: Divide standardly to find the quotient:",
            `  ${x} / ${y} = ${standard(value)}`,
          ];
    default: {
      if (b === 0)
        return ["Modulo operations with a divisor of zero are undefined."];
      const q = Math.floor(a / b);
      return [
        `Find the remainder left over when dividing ${x} by ${y}:`,
        `Step 1: Calculate the integer quotient (how many full times ${y} fits into ${x}):`,
        `  ${x} / ${y} = ${plain(q)} (ignoring fraction remainder)`,
        "Step 2: Multiply the integer quotient by the divisor:",
        `  ${plain(q)} * ${y} = ${plain(q * b)}`,
        "Step 3: Subtract this product from the original dividend to find the leftover remainder:",
        `  ${x} - ${plain(q * b)} = ${standard(value)}`,
      ];
    }
  }
}

export function arithmetic(m: RegExpExecArray, forms: NumberForms): Solution {
  const [a, op, b] = [Number(m[1]), m[2]!, Number(m[3])];
  const undefinedByZero = (op === "/" || op === "%") && b === 0;
  const value =
    op === "+"
      ? a + b
      : op === "-"
        ? a - b
        : op === "*"
          ? a * b
          : op === "/"
            ? a / b
            : a % b;
  const result = undefinedByZero ? UNDEFINED : forms.locale(value, 4);
  return {
    mode: "Arithmetic Engine",
    expression: `${forms.plain(a)} ${op} ${forms.plain(b)}`,
    result,
    steps: [
      `Identify the mathematical operator: '${op}' (indicates ${OPERATOR_WORDS[op]}).`,
      ...operatorLines(a, op, b, value, forms),
      `Step 4: Conclude with the final simplified answer: ${result}`,
    ],
  };
}
