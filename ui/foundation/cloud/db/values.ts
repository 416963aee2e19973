/**
 * Document values: plain JSON plus time stamps and the two write sentinels.
 * On the wire a time stamp is {"seconds", "nanoseconds"}; the sentinels are
 * {"__op": "serverTimestamp"} and {"__op": "delete"}.
 */
export type DocumentData = { [field: string]: unknown };

export class Timestamp {
  constructor(
    readonly seconds: number,
    readonly nanoseconds: number,
  ) {}

  static fromMillis(millis: number): Timestamp {
    const seconds = Math.floor(millis / 1000);
    return new Timestamp(seconds, Math.round((millis - seconds * 1000) * 1e6));
  }
  static fromDate(date: Date): Timestamp {
    return Timestamp.fromMillis(date.getTime());
  }
  static now(): Timestamp {
    return Timestamp.fromMillis(Date.now());
  }
  toMillis(): number {
    return this.seconds * 1000 + Math.floor(this.nanoseconds / 1e6);
  }
  toDate(): Date {
    return new Date(this.toMillis());
  }
  isEqual(other: Timestamp): boolean {
    return (
      this.seconds === other.seconds && this.nanoseconds === other.nanoseconds
    );
  }
  toJSON(): { seconds: number; nanoseconds: number } {
    return { seconds: this.seconds, nanoseconds: this.nanoseconds };
  }
}

/** A write placeholder: the commit time, or the removal of a field. */
export class FieldSentinel {
  private constructor(readonly kind: "serverTimestamp" | "delete") {}
  static readonly serverTimestamp = new FieldSentinel("serverTimestamp");
  static readonly deleteField = new FieldSentinel("delete");
}

/** Replaced by the service's commit time (the device time until then). */
export const serverTimestamp = (): FieldSentinel =>
  FieldSentinel.serverTimestamp;
/** In a merge or an update: removes the field. */
export const deleteField = (): FieldSentinel => FieldSentinel.deleteField;

const isPlainMap = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" &&
  value !== null &&
  !Array.isArray(value) &&
  !(value instanceof Timestamp) &&
  !(value instanceof FieldSentinel) &&
  !(value instanceof Date);

const isMapValue = isPlainMap;

function isWireTimestamp(
  value: Record<string, unknown>,
): value is { seconds: number; nanoseconds: number } {
  const keys = Object.keys(value);
  return (
    keys.length === 2 &&
    Number.isInteger(value["seconds"]) &&
    Number.isInteger(value["nanoseconds"])
  );
}

/** A value as the service sends it → the client's form (Timestamp objects). */
export function fromWire(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(fromWire);
  if (isPlainMap(value)) {
    if (isWireTimestamp(value)) {
      return new Timestamp(value.seconds, value.nanoseconds);
    }
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) out[key] = fromWire(item);
    return out;
  }
  return value;
}

/** A value as written by a caller → the wire form (sentinels as "__op"). */
export function toWire(value: unknown): unknown {
  if (value instanceof FieldSentinel) return { __op: value.kind };
  if (value instanceof Timestamp) return value.toJSON();
  if (value instanceof Date) return Timestamp.fromDate(value).toJSON();
  if (Array.isArray(value)) return value.map(toWire);
  if (isPlainMap(value)) {
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) {
      // Like the hosted client's ignoreUndefinedProperties: absent, not null.
      if (item !== undefined) out[key] = toWire(item);
    }
    return out;
  }
  return value;
}

/** The wire form's sentinel kind, if `value` is one. */
export function wireSentinel(
  value: unknown,
): "serverTimestamp" | "delete" | undefined {
  if (!isPlainMap(value)) return undefined;
  const op = value["__op"];
  return op === "serverTimestamp" || op === "delete" ? op : undefined;
}

// Value order: null < booleans < numbers < time stamps < strings < arrays < maps.
function rank(value: unknown): number {
  if (value === null || value === undefined) return 0;
  if (typeof value === "boolean") return 1;
  if (typeof value === "number") return 2;
  if (value instanceof Timestamp) return 3;
  if (typeof value === "string") return 4;
  if (Array.isArray(value)) return 5;
  return 6;
}

/** Code point order, which is the UTF-8 byte order the service sorts by. */
function compareStrings(a: string, b: string): number {
  const left = Array.from(a);
  const right = Array.from(b);
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    const x = left[i]!.codePointAt(0)!;
    const y = right[i]!.codePointAt(0)!;
    if (x !== y) return x < y ? -1 : 1;
  }
  return left.length - right.length;
}

/** Client-side order of two values (client form), as the service orders them. */
export function compareValues(a: unknown, b: unknown): number {
  const ra = rank(a);
  const rb = rank(b);
  if (ra !== rb) return ra - rb;
  if (typeof a === "boolean") return Number(a) - Number(b as boolean);
  if (typeof a === "number") {
    const y = b as number;
    return a < y ? -1 : a > y ? 1 : 0;
  }
  if (a instanceof Timestamp) {
    const y = b as Timestamp;
    return a.seconds - y.seconds || a.nanoseconds - y.nanoseconds;
  }
  if (typeof a === "string") return compareStrings(a, b as string);
  if (Array.isArray(a)) {
    const y = b as unknown[];
    for (let i = 0; i < Math.min(a.length, y.length); i++) {
      const c = compareValues(a[i], y[i]);
      if (c !== 0) return c;
    }
    return a.length - y.length;
  }
  if (ra === 6) {
    const x = a as Record<string, unknown>;
    const y = b as Record<string, unknown>;
    const kx = Object.keys(x).sort(compareStrings);
    const ky = Object.keys(y).sort(compareStrings);
    for (let i = 0; i < Math.min(kx.length, ky.length); i++) {
      const c =
        compareStrings(kx[i]!, ky[i]!) || compareValues(x[kx[i]!], y[ky[i]!]);
      if (c !== 0) return c;
    }
    return kx.length - ky.length;
  }
  return 0;
}

export const valuesEqual = (a: unknown, b: unknown): boolean =>
  rank(a) === rank(b) && compareValues(a, b) === 0;

/** The value at a dotted field path, or undefined. */
export function fieldValue(data: DocumentData, fieldPath: string): unknown {
  let current: unknown = data;
  for (const name of fieldPath.split(".")) {
    if (!isPlainMap(current)) return undefined;
    current = current[name];
  }
  return current;
}
