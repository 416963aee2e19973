/**
 * Look-up answers kept in one local key as a JSON map from a lower-cased key
 * to {timestamp, data}. An entry is reused while younger than ten minutes
 * and kept a day for the offline fallback; every write drops what is older
 * and keeps the newest entries only, so no cache outgrows the storage quota
 * the other local keys share. Unreadable or unwritable storage is logged.
 */
import {
  pageStorage,
  type StorageLike,
} from "../../foundation/storage/safeStorage.ts";

export const FRESH_MS = 600_000;
export const KEEP_MS = 24 * 60 * 60 * 1000;
export const CACHE_CAP = 50;

export interface CachedEntry<T> {
  readonly timestamp: number;
  readonly data: T;
}

export interface LookupCache<T> {
  /** The data of an entry younger than ten minutes. */
  fresh(key: string): T | undefined;
  /** The entry of any age still kept, for showing while a service is down. */
  kept(key: string): CachedEntry<T> | undefined;
  store(key: string, data: T): void;
}

export interface LookupCacheOptions<T> {
  /** The local key. */
  readonly name: string;
  readonly isData: (value: unknown) => value is T;
  /** Log lines for a failed read and a failed write. */
  readonly readError: string;
  readonly writeError: string;
  readonly storage?: () => StorageLike | undefined;
  readonly now?: () => number;
  readonly cap?: number;
}

type Entries<T> = Record<string, CachedEntry<T>>;

export function createLookupCache<T>(
  options: LookupCacheOptions<T>,
): LookupCache<T> {
  const storage = options.storage ?? pageStorage;
  const now = options.now ?? Date.now;
  const cap = options.cap ?? CACHE_CAP;

  const isEntry = (value: unknown): value is CachedEntry<T> =>
    typeof value === "object" &&
    value !== null &&
    typeof (value as CachedEntry<T>).timestamp === "number" &&
    options.isData((value as CachedEntry<T>).data);

  function read(): Entries<T> {
    try {
      const text = storage()?.getItem(options.name);
      if (!text) return {};
      const parsed: unknown = JSON.parse(text);
      if (typeof parsed !== "object" || parsed === null) return {};
      const entries: Entries<T> = {};
      for (const [key, value] of Object.entries(parsed))
        if (isEntry(value)) entries[key] = value;
      return entries;
    } catch (error) {
      console.error(options.readError, error);
      return {};
    }
  }

  const find = (key: string) => read()[key.toLowerCase()];

  return {
    fresh(key) {
      const entry = find(key);
      return entry && now() - entry.timestamp < FRESH_MS
        ? entry.data
        : undefined;
    },
    kept(key) {
      const entry = find(key);
      return entry && now() - entry.timestamp < KEEP_MS ? entry : undefined;
    },
    store(key, data) {
      const at = now();
      const entries = Object.entries(read())
        .filter(([, entry]) => at - entry.timestamp < KEEP_MS)
        .filter(([k]) => k !== key.toLowerCase())
        .sort(([, a], [, b]) => b.timestamp - a.timestamp)
        .slice(0, cap - 1);
      const next: Entries<T> = {
        [key.toLowerCase()]: { timestamp: at, data },
        ...Object.fromEntries(entries),
      };
      try {
        const target = storage();
        if (!target) throw new Error("local storage is unavailable");
        target.setItem(options.name, JSON.stringify(next));
      } catch (error) {
        console.error(options.writeError, error);
      }
    },
  };
}

/**
 * Runs each look-up once per key at a time: callers asking for a key whose
 * look-up is still running wait for the same answer.
 */
export function createInFlight() {
  const running = new Map<string, Promise<unknown>>();
  return function once<T>(key: string, run: () => Promise<T>): Promise<T> {
    const found = running.get(key);
    if (found) return found as Promise<T>;
    const started = run().finally(() => running.delete(key));
    running.set(key, started);
    return started;
  };
}

/** A cache in memory for the run, with the same freshness rule. */
export function createMemoryCache<T>(
  now: () => number = Date.now,
  cap = CACHE_CAP,
): Pick<LookupCache<T>, "fresh" | "store"> {
  const entries = new Map<string, CachedEntry<T>>();
  return {
    fresh(key) {
      const entry = entries.get(key.toLowerCase());
      return entry && now() - entry.timestamp < FRESH_MS
        ? entry.data
        : undefined;
    },
    store(key, data) {
      entries.delete(key.toLowerCase());
      if (entries.size >= cap) entries.delete(entries.keys().next().value!);
      entries.set(key.toLowerCase(), { timestamp: now(), data });
    },
  };
}
