/** What the calculator shows for a prompt. */
export type SolverMode =
  | "Equation Solver"
  | "Percentage Engine"
  | "Algebra Core"
  | "Exponent Engine"
  | "Arithmetic Engine"
  | "General Solver"
  | "Unsupported";

export interface Solution {
  readonly mode: SolverMode;
  /** The expression as read, shown under "Mathematical Input". */
  readonly expression: string;
  /** Shown after "= " under "Resolved Result". */
  readonly result: string;
  readonly steps: readonly string[];
}

export const UNDEFINED = "Undefined";
export const NO_SOLUTION = "No solution";
export const EVERY_NUMBER = "All real numbers";

/** A number: digits, optionally a point and digits; never a sign. */
export const NUM = String.raw`\d+(?:\.\d+)?`;
