/**
 * A map that forgets its least recently used entries once their weight
 * passes a budget: memory for work that is cheap to keep and costly to redo.
 */
export interface BoundedCache<V> {
  /** The kept value, or the one `make` gives (kept from now on). */
  remember(key: string, make: () => V): V;
  get(key: string): V | undefined;
  set(key: string, value: V): void;
  readonly size: number;
}

export function boundedCache<V>(
  budget: number,
  weigh: (key: string, value: V) => number,
): BoundedCache<V> {
  const entries = new Map<string, V>();
  let used = 0;
  const drop = (key: string, value: V) => {
    entries.delete(key);
    used -= weigh(key, value);
  };
  const get = (key: string) => {
    const kept = entries.get(key);
    if (kept !== undefined) {
      // Most recently used last: Map keeps insertion order.
      entries.delete(key);
      entries.set(key, kept);
    }
    return kept;
  };
  const set = (key: string, value: V) => {
    const kept = entries.get(key);
    if (kept !== undefined) drop(key, kept);
    entries.set(key, value);
    used += weigh(key, value);
    for (const [oldKey, oldValue] of entries) {
      if (used <= budget || entries.size === 1) break;
      drop(oldKey, oldValue);
    }
  };
  return {
    remember(key, make) {
      const kept = get(key);
      if (kept !== undefined) return kept;
      const value = make();
      set(key, value);
      return value;
    },
    get,
    set,
    get size() {
      return entries.size;
    },
  };
}
