import { describe, expect, it } from "vitest";
import { numberForms } from "./numberForms.ts";
import { solve } from "./solve.ts";

const forms = numberForms("en-US");
const run = (prompt: string) => solve(prompt, forms);

describe("calculator modes", () => {
  it.each([
    // prompt, mode, expression, result
    ["calc 15% of 200", "Percentage Engine", "15% of 200", "30"],
    ["calc 12.5 percent of 80", "Percentage Engine", "12.5% of 80", "10"],
    ["sqrt 16", "Algebra Core", "√16", "4"],
    ["calc square root of (20)", "Algebra Core", "√20", "4.4721"],
    ["calc 2x + 3 = 7", "Equation Solver", "2x + 3 = 7", "x = 2"],
    ["calc 4*x - 2.50 = 10", "Equation Solver", "4x - 2.5 = 10", "x = 3.125"],
    ["math x / 4 = 3", "Equation Solver", "x / 4 = 3", "x = 12"],
    ["calc x - 4 = 3", "Equation Solver", "x - 4 = 3", "x = 7"],
    ["calc 3x = 10", "Equation Solver", "3x = 10", "x = 3.3333"],
    [
      "calc x^2 - 5x + 6 = 0",
      "Equation Solver",
      "x^2 - 5x + 6 = 0",
      "x = 2 or x = 3",
    ],
    ["calc 2x^2 = 8", "Equation Solver", "2x^2 = 8", "x = -2 or x = 2"],
    ["calc x^2 + 1 = 0", "Equation Solver", "x^2 + 1 = 0", "No real solution"],
    ["calc x^2 - 4x + 4 = 0", "Equation Solver", "x^2 - 4x + 4 = 0", "x = 2"],
    ["calc 2(x + 1) = -8", "Equation Solver", "2(x + 1) = -8", "x = -5"],
    ["calc 2 ^ 3", "Exponent Engine", "2^3", "8"],
    ["calc 3 squared", "Exponent Engine", "3^2", "9"],
    ["calc 2 to the power of 0.5", "Exponent Engine", "2^0.5", "1.4142"],
    ["calc 5 times 3", "Arithmetic Engine", "5 * 3", "15"],
    ["calc 7 x 12", "Arithmetic Engine", "7 * 12", "84"],
    [
      "calc 1234 multiplied by 1000",
      "Arithmetic Engine",
      "1234 * 1000",
      "1,234,000",
    ],
    ["calc 10 divided by 4", "Arithmetic Engine", "10 / 4", "2.5"],
    ["calc 17 % 5", "Arithmetic Engine", "17 % 5", "2"],
    ["calc 9 minus 12", "Arithmetic Engine", "9 - 12", "-3"],
    ["calc 2+2*3", "General Solver", "2+2*3", "8"],
    ["calc (1 + 2) * 3 ** 2", "General Solver", "(1 + 2) * 3 ** 2", "27"],
    ["calc 2 ** 3 ** 2", "General Solver", "2 ** 3 ** 2", "512"],
    ["calc -7 % 3 + 0", "General Solver", "-7 % 3 + 0", "-1"],
    ["calc -2 + 3", "General Solver", "-2 + 3", "1"],
    ["calc 2^3 + 1", "General Solver", "2^3 + 1", "9"],
    ["calc (4)", "General Solver", "(4)", "4"],
    ["calc hello", "Unsupported", "calc hello", "Unsupported Expression"],
    ["calc x^3 = 8", "Unsupported", "x^3 = 8", "Unsupported Expression"],
  ])("%s → %s %s = %s", (prompt, mode, expression, result) => {
    const solution = run(prompt);
    expect([solution.mode, solution.expression, solution.result]).toEqual([
      mode,
      expression,
      result,
    ]);
  });

  it("writes the percentage steps with six- and four-digit locale forms", () => {
    expect(run("calc 15% of 200").steps).toEqual([
      "Identify the percentage (P = 15%) and the total value (T = 200).",
      "Write down the percentage formula: Result = (P / 100) * T",
      "Step 1: Convert the percentage to a decimal fraction by dividing by 100:",
      "  15 / 100 = 0.15",
      "Step 2: Multiply this decimal fraction by the total value:",
      "  0.15 * 200 = 30",
      "Step 3: State the final solved value:",
      "  Result = 30",
    ]);
  });

  it("explains whole and approximate square roots", () => {
    expect(run("sqrt 16").steps).toEqual([
      "Identify the input number to find the square root of: V = 16",
      "Step 1: Set up the square root equation: x² = 16",
      "Step 2: Find a positive integer which, when multiplied by itself, equals 16:",
      "  4 * 4 = 16",
      "Step 3: Therefore, the exact principal square root is 4.",
    ]);
    const steps = run("sqrt 20").steps;
    expect(steps[2]).toBe("  16 < 20 < 25");
    expect(steps[5]).toBe("  √20 ≈ 4.472136");
    expect(steps[7]).toBe("  √20 ≈ 4.4721");
  });

  it("expands small whole exponents and rounds the rest", () => {
    expect(run("calc 2 ^ 3").steps[3]).toBe("  2 * 2 * 2");
    expect(run("calc 5 ^ 0").steps[3]).toBe("  1");
    expect(run("calc 2 ^ 16").steps[3]).toBe(
      "  2 raised to the power of 16 = 65,536",
    );
    expect(run("calc 2 ^ 0.5").steps[3]).toBe(
      "  2 raised to the power of 0.5 = 1.414214",
    );
  });

  it("breaks a two-digit multiplier into tens and units", () => {
    expect(run("calc 7 x 12").steps).toEqual([
      "Identify the mathematical operator: '*' (indicates multiplication).",
      "Break down the multiplier (12) into tens and units: 10 + 2",
      "Step 1: Multiply 7 by the tens component: 7 * 10 = 70",
      "Step 2: Multiply 7 by the units component: 7 * 2 = 14",
      "Step 3: Sum the two partial products together:",
      "  70 + 14 = 84",
      "Step 4: Conclude with the final simplified answer: 84",
    ]);
    expect(run("calc 5 times 3").steps.slice(1, 3)).toEqual([
      "Perform standard multiplication of the two values:",
      "  5 * 3 = 15",
    ]);
  });

  it("isolates x with the inverse operation", () => {
    expect(run("math x / 4 = 3").steps[2]).toBe(
      "  Multiply both sides by 4 to isolate x: x = 3 * 4",
    );
    expect(run("calc 2x + 3 = 7").steps).toEqual([
      "Write down the linear equation: 2x + 3 = 7",
      "Step 1: Isolate the variable term (2x) by performing the inverse operation on both sides:",
      "  Subtract (3) from both sides: 2x = 7 - (3)",
      "  Simplified equation: 2x = 4",
      "Step 2: Solve for x by dividing both sides by the coefficient (2):",
      "  x = 4 / 2",
      "Step 3: Simplify the division to find the value of x:",
      "  x = 2",
    ]);
  });

  it("solves a quadratic through its discriminant", () => {
    expect(run("calc x^2 - 5x + 6 = 0").steps).toEqual([
      "Write down the quadratic equation: x^2 - 5x + 6 = 0",
      "Step 1: Move every term to the left side: x² - 5x + 6 = 0",
      "Step 2: Compute the discriminant: D = b² - 4ac = (-5)² - 4 * 1 * 6 = 1",
      "Step 3: Apply the quadratic formula: x = (-b ± √D) / 2a",
      "  x = (5 ± √1) / 2",
      "  x = 2 or x = 3",
    ]);
  });
});

describe("calculator on bad input", () => {
  it.each([
    // Division or remainder by zero is undefined, never ∞ or NaN.
    ["calc 10 / 0", "Undefined"],
    ["calc 10 % 0", "Undefined"],
    ["calc (1 + 1) / (2 - 2)", "Undefined"],
    ["calc x / 0 = 3", "Undefined"],
    ["calc 1/(x-x) = 3", "Undefined"],
    // A zero coefficient leaves no x to solve for.
    ["calc 0x + 3 = 7", "No solution"],
    ["calc 0x + 3 = 3", "All real numbers"],
    ["calc x * 0 = 5", "No solution"],
    ["calc x * 0 = 0", "All real numbers"],
    ["calc 0x = 4", "No solution"],
    ["calc x + 1 = x + 2", "No solution"],
    // Runs that do not parse, or are too long to take whole.
    ["calc (2 + 3", "Click Standard Mode"],
    ["calc 1 + + * 2", "Click Standard Mode"],
    [`calc 1${" + 1".repeat(40)}`, "Click Standard Mode"],
    ["calc hello", "Unsupported Expression"],
    ["calc", "Unsupported Expression"],
  ])("%s → %s", (prompt, result) => {
    expect(run(prompt).result).toBe(result);
  });

  it("states why a division by zero has no answer", () => {
    expect(run("calc 10 / 0").steps).toEqual([
      "Identify the mathematical operator: '/' (indicates division).",
      "Division by zero is mathematically undefined.",
      "Step 4: Conclude with the final simplified answer: Undefined",
    ]);
    expect(run("calc 0x + 3 = 7").steps.slice(-3)).toEqual([
      "Step 2: The coefficient of x is 0, so the left side is 0 for every x:",
      "  0 = 4",
      "Step 3: 4 is not 0, so no value of x satisfies the equation.",
    ]);
  });

  it("shows the prompt when nothing parses", () => {
    expect(run("  calc (2 + 3 ").steps.slice(0, 2)).toEqual([
      'Expression: "calc (2 + 3"',
      "Unable to parse mathematical structure automatically.",
    ]);
    expect(run("calc hello").steps[0]).toBe('Input: "calc hello"');
  });

  it("answers prompts of many thousands of digits", () => {
    // Number patterns start only where a run of digits starts; a scan that
    // retried inside every run would not finish within the test's time.
    expect(run(`calc ${"9".repeat(200_000)}a`).result).toBe(
      "Click Standard Mode",
    );
    expect(run(`calc ${"1.".repeat(100_000)}`).mode).toBe("General Solver");
  });
});
