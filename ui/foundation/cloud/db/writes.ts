/**
 * Writes in their wire form and their effect on a document, computed here
 * exactly as the service computes it, so a local copy (pending or just
 * confirmed) matches what the service stores.
 */
import { wireSentinel } from "./values.ts";

export type WireData = Record<string, unknown>;
export interface WireTimestamp {
  seconds: number;
  nanoseconds: number;
}

/** This device's clock as a wire time stamp. */
export const deviceTime = (): WireTimestamp => {
  const millis = Date.now();
  const seconds = Math.floor(millis / 1000);
  return { seconds, nanoseconds: (millis - seconds * 1000) * 1_000_000 };
};

export const isBefore = (a: WireTimestamp, b: WireTimestamp) =>
  a.seconds < b.seconds ||
  (a.seconds === b.seconds && a.nanoseconds < b.nanoseconds);

export const microsAfter = (
  time: WireTimestamp,
  micros: number,
): WireTimestamp => {
  const nanos = time.nanoseconds + micros * 1000;
  return {
    seconds: time.seconds + Math.floor(nanos / 1e9),
    nanoseconds: nanos % 1e9,
  };
};

export type WireWrite =
  | { op: "set"; path: string; data: WireData }
  | { op: "merge"; path: string; data: WireData }
  | { op: "update"; path: string; fields: WireData }
  | { op: "delete"; path: string };

const isMap = (value: unknown): value is WireData =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const clone = <T>(value: T): T => structuredClone(value);

/** Whether any value in `value` is a server time stamp sentinel. */
export function holdsServerTime(value: unknown): boolean {
  if (wireSentinel(value) === "serverTimestamp") return true;
  if (Array.isArray(value)) return value.some(holdsServerTime);
  return isMap(value) && Object.values(value).some(holdsServerTime);
}

/** A copy of `value` with server time stamps replaced by `time`. */
export function resolveSentinels(value: unknown, time: WireTimestamp): unknown {
  if (wireSentinel(value) === "serverTimestamp") return { ...time };
  if (Array.isArray(value)) return value.map((v) => resolveSentinels(v, time));
  if (isMap(value)) {
    const out: WireData = {};
    for (const [key, item] of Object.entries(value)) {
      out[key] = resolveSentinels(item, time);
    }
    return out;
  }
  return value;
}

function mergeInto(target: WireData, patch: WireData, time: WireTimestamp) {
  for (const [key, value] of Object.entries(patch)) {
    const sentinel = wireSentinel(value);
    if (sentinel === "delete") {
      delete target[key];
    } else if (sentinel === undefined && isMap(value) && isMap(target[key])) {
      mergeInto(target[key] as WireData, value, time);
    } else {
      target[key] = resolveSentinels(value, time);
    }
  }
}

function updateField(
  target: WireData,
  fieldPath: string,
  value: unknown,
  time: WireTimestamp,
) {
  const names = fieldPath.split(".");
  let current = target;
  for (const name of names.slice(0, -1)) {
    if (!isMap(current[name])) {
      if (wireSentinel(value) === "delete") return;
      current[name] = {};
    }
    current = current[name] as WireData;
  }
  const last = names[names.length - 1]!;
  if (wireSentinel(value) === "delete") delete current[last];
  else current[last] = resolveSentinels(value, time);
}

/**
 * The document after `write`: its data, `null` when deleted, or `undefined`
 * when the write cannot apply (an update of a missing document).
 */
export function applyWrite(
  existing: WireData | null,
  write: WireWrite,
  time: WireTimestamp,
): WireData | null | undefined {
  switch (write.op) {
    case "set":
      return resolveSentinels(write.data, time) as WireData;
    case "merge": {
      const target = existing ? clone(existing) : {};
      mergeInto(target, write.data, time);
      return target;
    }
    case "update": {
      if (!existing) return undefined;
      const target = clone(existing);
      for (const [path, value] of Object.entries(write.fields)) {
        updateField(target, path, value, time);
      }
      return target;
    }
    case "delete":
      return null;
  }
}
