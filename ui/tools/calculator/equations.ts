/**
 * Equations in x: the three linear forms a·x ± b = c, x op b = c and
 * a·x = c, then any other equation whose sides are polynomials in x of
 * degree 2 at most ("x^2 - 5x + 6 = 0"). A zero coefficient or divisor
 * answers "No solution", "All real numbers" or "Undefined", never ∞ or NaN.
 */
import {
  ExpressionError,
  MAX_EXPRESSION_LENGTH,
  readPolynomial,
  UndefinedResult,
  type Polynomial,
} from "./expression.ts";
import type { NumberForms } from "./numberForms.ts";
import {
  EVERY_NUMBER,
  NO_SOLUTION,
  NUM,
  UNDEFINED,
  type Solution,
} from "./solution.ts";

const SCALED_X_PLUS = new RegExp(
  String.raw`^(${NUM})\s*\*?\s*x\s*([+-])\s*(${NUM})\s*=\s*(${NUM})$`,
  "i",
);
const X_OP = new RegExp(
  String.raw`^x\s*([+\-*/])\s*(${NUM})\s*=\s*(${NUM})$`,
  "i",
);
const SCALED_X = new RegExp(
  String.raw`^(${NUM})\s*\*?\s*x\s*=\s*(${NUM})$`,
  "i",
);
/** x standing on its own, not inside a word. */
const VARIABLE = /(?<![a-z])x(?![a-z])/i;

const MODE = "Equation Solver";

/**
 * An equation whose x has vanished reads 0 = rest: "No solution" unless rest
 * is 0, when every x solves it.
 */
function withoutX(
  expression: string,
  steps: readonly string[],
  rest: number,
  step: number,
  forms: NumberForms,
): Solution {
  const every = rest === 0;
  return {
    mode: MODE,
    expression,
    result: every ? EVERY_NUMBER : NO_SOLUTION,
    steps: [
      ...steps,
      every
        ? `Step ${step}: 0 = 0 holds, so every value of x satisfies the equation.`
        : `Step ${step}: ${forms.plain(rest)} is not 0, so no value of x satisfies the equation.`,
    ],
  };
}

const zeroCoefficient = (step: number, rest: number, forms: NumberForms) => [
  `Step ${step}: The coefficient of x is 0, so the left side is 0 for every x:`,
  `  0 = ${forms.plain(rest)}`,
];

function scaledXPlus(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const [a, op, b, c] = [Number(m[1]), m[2]!, Number(m[3]), Number(m[4])];
  const u = op === "+" ? b : -b;
  const y = c - u;
  const expression = `${plain(a)}x ${op} ${plain(b)} = ${plain(c)}`;
  const head = [
    `Write down the linear equation: ${expression}`,
    `Step 1: Isolate the variable term (${plain(a)}x) by performing the inverse operation on both sides:`,
    `  Subtract (${plain(u)}) from both sides: ${plain(a)}x = ${plain(c)} - (${plain(u)})`,
    `  Simplified equation: ${plain(a)}x = ${plain(y)}`,
  ];
  if (a === 0)
    return withoutX(
      expression,
      [...head, ...zeroCoefficient(2, y, forms)],
      y,
      3,
      forms,
    );
  const x = locale(y / a, 4);
  return {
    mode: MODE,
    expression,
    result: `x = ${x}`,
    steps: [
      ...head,
      `Step 2: Solve for x by dividing both sides by the coefficient (${plain(a)}):`,
      `  x = ${plain(y)} / ${plain(a)}`,
      "Step 3: Simplify the division to find the value of x:",
      `  x = ${x}`,
    ],
  };
}

function xOp(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const [op, b, c] = [m[1]!, Number(m[2]), Number(m[3])];
  const expression = `x ${op} ${plain(b)} = ${plain(c)}`;
  const head = [
    `Write down the linear equation: ${expression}`,
    "Step 1: Isolate the variable x on the left side:",
  ];
  if (op === "/" && b === 0)
    return {
      mode: MODE,
      expression,
      result: UNDEFINED,
      steps: [...head, "  Division by zero is mathematically undefined."],
    };
  if (op === "*" && b === 0)
    return withoutX(
      expression,
      [
        ...head,
        `  x * 0 is 0 for every x, so the equation reads 0 = ${plain(c)}.`,
      ],
      c,
      2,
      forms,
    );
  const [x, line] =
    op === "+"
      ? [
          c - b,
          `Subtract ${plain(b)} from both sides to isolate x: x = ${plain(c)} - ${plain(b)}`,
        ]
      : op === "-"
        ? [
            c + b,
            `Add ${plain(b)} to both sides to isolate x: x = ${plain(c)} + ${plain(b)}`,
          ]
        : op === "*"
          ? [
              c / b,
              `Divide both sides by ${plain(b)} to isolate x: x = ${plain(c)} / ${plain(b)}`,
            ]
          : [
              c * b,
              `Multiply both sides by ${plain(b)} to isolate x: x = ${plain(c)} * ${plain(b)}`,
            ];
  return {
    mode: MODE,
    expression,
    result: `x = ${locale(x, 4)}`,
    steps: [
      ...head,
      `  ${line}`,
      "Step 2: Calculate the simplified result to find x:",
      `  x = ${locale(x, 4)}`,
    ],
  };
}

function scaledX(m: RegExpExecArray, forms: NumberForms): Solution {
  const { plain, locale } = forms;
  const [a, c] = [Number(m[1]), Number(m[2])];
  const expression = `${plain(a)}x = ${plain(c)}`;
  const head = `Write down the equation: ${expression}`;
  if (a === 0)
    return withoutX(
      expression,
      [head, ...zeroCoefficient(1, c, forms)],
      c,
      2,
      forms,
    );
  const x = locale(c / a, 4);
  return {
    mode: MODE,
    expression,
    result: `x = ${x}`,
    steps: [
      head,
      `Step 1: Solve for x by dividing both sides by the coefficient of x (${plain(a)}):`,
      `  x = ${plain(c)} / ${plain(a)}`,
      "Step 2: Simplify the result:",
      `  x = ${x}`,
    ],
  };
}

/** "2x² - 5x + 6 = 0" from coefficients [6, -5, 2]. */
function standardForm(p: Polynomial, forms: NumberForms): string {
  const terms: string[] = [];
  for (let power = p.length - 1; power >= 0; power -= 1) {
    const coefficient = p[power] ?? 0;
    if (coefficient === 0) continue;
    const size = Math.abs(coefficient);
    const variable = power === 2 ? "x²" : power === 1 ? "x" : "";
    const body =
      variable && size === 1 ? variable : `${forms.standard(size)}${variable}`;
    terms.push(
      terms.length === 0
        ? `${coefficient < 0 ? "-" : ""}${body}`
        : `${coefficient < 0 ? "-" : "+"} ${body}`,
    );
  }
  return `${terms.length ? terms.join(" ") : "0"} = 0`;
}

// Coefficients read from decimals carry rounding; anything this small is 0.
const tidy = (value: number, scale: number) =>
  Math.abs(value) <= 1e-12 * Math.max(1, scale) ? 0 : value;

function polynomialEquation(text: string, forms: NumberForms): Solution | null {
  const sides = text.split("=");
  if (sides.length !== 2 || text.length > MAX_EXPRESSION_LENGTH) return null;
  let left: Polynomial;
  let right: Polynomial;
  try {
    left = readPolynomial(sides[0]!);
    right = readPolynomial(sides[1]!);
  } catch (error) {
    if (error instanceof UndefinedResult)
      return {
        mode: MODE,
        expression: text,
        result: UNDEFINED,
        steps: [
          `Write down the equation: ${text}`,
          "Division by zero is mathematically undefined.",
        ],
      };
    if (
      error instanceof ExpressionError &&
      /degree|power of x/.test(error.message)
    )
      return {
        mode: "Unsupported",
        expression: text,
        result: "Unsupported Expression",
        steps: [
          `Input: "${text}"`,
          "Only linear and quadratic equations in x can be solved.",
        ],
      };
    return null;
  }
  const scale = Math.max(...left.map(Math.abs), ...right.map(Math.abs));
  const [c, b, a] = [0, 1, 2].map((i) =>
    tidy((left[i] ?? 0) - (right[i] ?? 0), scale),
  ) as [number, number, number];
  const { standard } = forms;
  const moved = `Step 1: Move every term to the left side: ${standardForm([c, b, a], forms)}`;
  if (a === 0 && b === 0)
    return withoutX(
      text,
      [`Write down the equation: ${text}`, moved],
      c,
      2,
      forms,
    );
  if (a === 0) {
    const x = -c / b;
    return {
      mode: MODE,
      expression: text,
      result: `x = ${forms.locale(x, 4)}`,
      steps: [
        `Write down the linear equation: ${text}`,
        moved,
        `Step 2: Solve for x by dividing both sides by the coefficient of x (${standard(b)}):`,
        `  x = ${standard(-c)} / ${standard(b)}`,
        `  x = ${forms.locale(x, 4)}`,
      ],
    };
  }
  const d = tidy(b * b - 4 * a * c, Math.max(b * b, Math.abs(4 * a * c)));
  const head = [
    `Write down the quadratic equation: ${text}`,
    moved,
    `Step 2: Compute the discriminant: D = b² - 4ac = (${standard(b)})² - 4 * ${standard(a)} * ${standard(c)} = ${standard(d)}`,
  ];
  if (d < 0)
    return {
      mode: MODE,
      expression: text,
      result: "No real solution",
      steps: [
        ...head,
        "Step 3: The discriminant is negative, so no real value of x satisfies the equation.",
      ],
    };
  if (d === 0) {
    const x = forms.locale(-b / (2 * a), 4);
    return {
      mode: MODE,
      expression: text,
      result: `x = ${x}`,
      steps: [
        ...head,
        "Step 3: The discriminant is 0, so there is one repeated root: x = -b / 2a",
        `  x = ${x}`,
      ],
    };
  }
  const roots = [(-b - Math.sqrt(d)) / (2 * a), (-b + Math.sqrt(d)) / (2 * a)]
    .sort((p, q) => p - q)
    .map((r) => `x = ${forms.locale(r, 4)}`);
  const result = roots.join(" or ");
  return {
    mode: MODE,
    expression: text,
    result,
    steps: [
      ...head,
      "Step 3: Apply the quadratic formula: x = (-b ± √D) / 2a",
      `  x = (${standard(-b)} ± √${standard(d)}) / ${standard(2 * a)}`,
      `  ${result}`,
    ],
  };
}

/** The equation in `expression` (the prompt after its command word), or null. */
export function solveEquation(
  expression: string,
  forms: NumberForms,
): Solution | null {
  let m = SCALED_X_PLUS.exec(expression);
  if (m) return scaledXPlus(m, forms);
  m = X_OP.exec(expression);
  if (m) return xOp(m, forms);
  m = SCALED_X.exec(expression);
  if (m) return scaledX(m, forms);
  if (expression.includes("=") && VARIABLE.test(expression))
    return polynomialEquation(expression.trim(), forms);
  return null;
}
