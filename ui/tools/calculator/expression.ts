/**
 * The calculator's own arithmetic reader: decimal numbers, parentheses,
 * unary + and -, "**" or "^" (power, right-associative, binding tighter than
 * the rest), "*", "/", "%" (remainder, sign of the dividend), "+" and "-".
 * In equation mode it also reads the variable x with implicit products
 * ("5x", "2(x + 1)") and yields a polynomial in x of degree 2 at most.
 * Nothing here runs text as code; input length and nesting are bounded.
 */

export class ExpressionError extends Error {}
/** Division or remainder by zero. */
export class UndefinedResult extends Error {}

/** The longest text either reader accepts. */
export const MAX_EXPRESSION_LENGTH = 200;
const MAX_DEPTH = 64;
const MAX_DEGREE = 2;

type Token =
  | { kind: "num"; value: number }
  | { kind: "op"; op: "+" | "-" | "*" | "/" | "%" | "**" }
  | { kind: "open" }
  | { kind: "close" }
  | { kind: "x" };

function tokenize(text: string, allowX: boolean): Token[] {
  if (text.length > MAX_EXPRESSION_LENGTH)
    throw new ExpressionError("expression too long");
  const tokens: Token[] = [];
  let at = 0;
  while (at < text.length) {
    const c = text[at]!;
    if (/\s/.test(c)) {
      at += 1;
    } else if (/[\d.]/.test(c)) {
      const match = /^(?:\d+(?:\.\d*)?|\.\d+)/.exec(text.slice(at));
      if (!match) throw new ExpressionError(`unexpected "${c}"`);
      tokens.push({ kind: "num", value: Number(match[0]) });
      at += match[0].length;
    } else if (text.startsWith("**", at)) {
      tokens.push({ kind: "op", op: "**" });
      at += 2;
    } else if (c === "^") {
      tokens.push({ kind: "op", op: "**" });
      at += 1;
    } else if ("+-*/%".includes(c)) {
      tokens.push({ kind: "op", op: c as "+" | "-" | "*" | "/" | "%" });
      at += 1;
    } else if (c === "(") {
      tokens.push({ kind: "open" });
      at += 1;
    } else if (c === ")") {
      tokens.push({ kind: "close" });
      at += 1;
    } else if (allowX && (c === "x" || c === "X")) {
      tokens.push({ kind: "x" });
      at += 1;
    } else {
      throw new ExpressionError(`unexpected "${c}"`);
    }
  }
  return tokens;
}

/** Coefficients from x⁰ upwards. */
export type Polynomial = readonly number[];

interface Algebra<V> {
  num(value: number): V;
  x(): V;
  add(a: V, b: V): V;
  sub(a: V, b: V): V;
  mul(a: V, b: V): V;
  div(a: V, b: V): V;
  rem(a: V, b: V): V;
  pow(a: V, b: V): V;
  neg(a: V): V;
}

const numbers: Algebra<number> = {
  num: (v) => v,
  x: () => {
    throw new ExpressionError("no variable here");
  },
  add: (a, b) => a + b,
  sub: (a, b) => a - b,
  mul: (a, b) => a * b,
  div: (a, b) => {
    if (b === 0) throw new UndefinedResult("division by zero");
    return a / b;
  },
  rem: (a, b) => {
    if (b === 0) throw new UndefinedResult("remainder by zero");
    return a % b;
  },
  pow: (a, b) => a ** b,
  neg: (a) => -a,
};

const trim = (p: number[]): number[] => {
  while (p.length > 1 && p[p.length - 1] === 0) p.pop();
  return p;
};
const degree = (p: Polynomial) => trim([...p]).length - 1;
const constant = (p: Polynomial): number | null =>
  degree(p) === 0 ? p[0]! : null;

function polyMul(a: Polynomial, b: Polynomial): Polynomial {
  const out = new Array<number>(a.length + b.length - 1).fill(0);
  a.forEach((ai, i) => b.forEach((bj, j) => (out[i + j]! += ai * bj)));
  const result = trim(out);
  if (result.length - 1 > MAX_DEGREE)
    throw new ExpressionError("degree above 2");
  return result;
}

const polynomials: Algebra<Polynomial> = {
  num: (v) => [v],
  x: () => [0, 1],
  add: (a, b) =>
    trim(
      Array.from(
        { length: Math.max(a.length, b.length) },
        (_, i) => (a[i] ?? 0) + (b[i] ?? 0),
      ),
    ),
  sub: (a, b) => polynomials.add(a, polynomials.neg(b)),
  mul: polyMul,
  div(a, b) {
    const divisor = constant(b);
    if (divisor === null) throw new ExpressionError("division by x");
    if (divisor === 0) throw new UndefinedResult("division by zero");
    return a.map((c) => c / divisor);
  },
  rem(a, b) {
    const [left, right] = [constant(a), constant(b)];
    if (left === null || right === null)
      throw new ExpressionError("remainder with x");
    if (right === 0) throw new UndefinedResult("remainder by zero");
    return [left % right];
  },
  pow(a, b) {
    const exponent = constant(b);
    if (exponent === null) throw new ExpressionError("x in an exponent");
    const base = constant(a);
    if (base !== null) return [base ** exponent];
    if (!Number.isInteger(exponent) || exponent < 0 || exponent > MAX_DEGREE)
      throw new ExpressionError("unsupported power of x");
    let out: Polynomial = [1];
    for (let i = 0; i < exponent; i += 1) out = polyMul(out, a);
    return out;
  },
  neg: (a) => a.map((c) => -c),
};

class Parser<V> {
  private at = 0;
  private depth = 0;

  constructor(
    private readonly tokens: Token[],
    private readonly algebra: Algebra<V>,
    private readonly implicitProducts: boolean,
  ) {}

  parse(): V {
    if (this.tokens.length === 0) throw new ExpressionError("empty");
    const value = this.sum();
    if (this.at < this.tokens.length)
      throw new ExpressionError("unexpected token");
    return value;
  }

  private peek(): Token | undefined {
    return this.tokens[this.at];
  }

  private isOp(op: string): boolean {
    const t = this.peek();
    return t?.kind === "op" && t.op === op;
  }

  private sum(): V {
    let value = this.product();
    while (this.isOp("+") || this.isOp("-")) {
      const op = (this.tokens[this.at++] as { op: string }).op;
      const right = this.product();
      value =
        op === "+"
          ? this.algebra.add(value, right)
          : this.algebra.sub(value, right);
    }
    return value;
  }

  /** A factor may follow directly in equation mode: "5x", "2(x + 1)", "(x)(x)". */
  private startsImplicitFactor(): boolean {
    const t = this.peek();
    return this.implicitProducts && (t?.kind === "x" || t?.kind === "open");
  }

  private product(): V {
    let value = this.unary();
    for (;;) {
      if (this.isOp("*") || this.isOp("/") || this.isOp("%")) {
        const op = (this.tokens[this.at++] as { op: string }).op;
        const right = this.unary();
        value =
          op === "*"
            ? this.algebra.mul(value, right)
            : op === "/"
              ? this.algebra.div(value, right)
              : this.algebra.rem(value, right);
      } else if (this.startsImplicitFactor()) {
        value = this.algebra.mul(value, this.power());
      } else {
        return value;
      }
    }
  }

  private unary(): V {
    if (this.isOp("+") || this.isOp("-")) {
      const op = (this.tokens[this.at++] as { op: string }).op;
      const operand = this.nested(() => this.unary());
      return op === "-" ? this.algebra.neg(operand) : operand;
    }
    return this.power();
  }

  private power(): V {
    const base = this.primary();
    if (!this.isOp("**")) return base;
    this.at += 1;
    // Right-associative, and the exponent may carry a sign: 2 ** -1.
    return this.algebra.pow(
      base,
      this.nested(() => this.unary()),
    );
  }

  private primary(): V {
    const t = this.tokens[this.at++];
    if (t?.kind === "num") return this.algebra.num(t.value);
    if (t?.kind === "x") return this.algebra.x();
    if (t?.kind === "open") {
      const inner = this.nested(() => this.sum());
      if (this.tokens[this.at++]?.kind !== "close")
        throw new ExpressionError("missing )");
      return inner;
    }
    throw new ExpressionError("expected a number");
  }

  private nested(read: () => V): V {
    if (++this.depth > MAX_DEPTH) throw new ExpressionError("too deep");
    try {
      return read();
    } finally {
      this.depth -= 1;
    }
  }
}

/** The value of an arithmetic text. Throws ExpressionError or UndefinedResult. */
export function evaluateArithmetic(text: string): number {
  return new Parser(tokenize(text, false), numbers, false).parse();
}

/** One side of an equation in x as coefficients [c, b, a]. */
export function readPolynomial(text: string): Polynomial {
  return new Parser(tokenize(text, true), polynomials, true).parse();
}
