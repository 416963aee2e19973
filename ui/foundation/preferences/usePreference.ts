import { useEffect, useState } from "react";
import { readKey, writeKey, type LocalKey } from "../storage/localKeys.ts";

/** State read once from its local key at first render and written back on every change. */
export function usePreference<T>(key: LocalKey<T>): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(() => readKey(key));
  useEffect(() => writeKey(key, value), [key, value]);
  return [value, setValue];
}
