/**
 * Writes the local store has not taken yet, kept in the page's key-value
 * storage at the moment they are made. IndexedDB commits a moment after the
 * call (longer on a busy device); a page closed within that moment — a reload
 * right after a send — would otherwise lose the writes for good. Key-value
 * storage is written before the call returns, so a later page finds them.
 *
 * An entry leaves the journal once the local store holds its batch durably
 * (or, with a store that does not outlive the page, once the service has
 * settled it).
 */
import type { SafeStorage } from "../../storage/safeStorage.ts";
import type { WireTimestamp, WireWrite } from "./writes.ts";

export interface UnstoredBatch {
  /** Names the batch in the journal and in the local store. */
  readonly key: string;
  readonly uid: string | null;
  readonly writes: readonly WireWrite[];
  readonly localTime: WireTimestamp;
}

export interface UnstoredJournal {
  /** Keeps a batch at once; returns its key. */
  add(batch: Omit<UnstoredBatch, "key">): string;
  remove(key: string): void;
  /** Batches kept by earlier pages, oldest first (not this page's own). */
  earlier(): UnstoredBatch[];
}

const isBatch = (value: unknown): value is UnstoredBatch => {
  const batch = value as Partial<UnstoredBatch> | null;
  return (
    typeof batch?.key === "string" &&
    (batch.uid === null || typeof batch.uid === "string") &&
    Array.isArray(batch.writes) &&
    typeof batch.localTime?.seconds === "number"
  );
};

const randomKey = () =>
  `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

/** The journal under one storage key (the array stays short: entries leave within moments). */
export function storageJournal(
  storage: SafeStorage,
  name: string,
): UnstoredJournal {
  const own = new Set<string>();
  const read = (): UnstoredBatch[] => {
    const text = storage.get(name);
    if (!text) return [];
    try {
      const parsed: unknown = JSON.parse(text);
      return Array.isArray(parsed) ? parsed.filter(isBatch) : [];
    } catch {
      return [];
    }
  };
  const write = (batches: readonly UnstoredBatch[]) => {
    if (batches.length === 0) storage.remove(name);
    else storage.set(name, JSON.stringify(batches));
  };
  return {
    add(batch) {
      const key = randomKey();
      own.add(key);
      write([...read(), { key, ...batch }]);
      return key;
    },
    remove(key) {
      own.delete(key);
      const batches = read();
      const kept = batches.filter((b) => b.key !== key);
      if (kept.length !== batches.length) write(kept);
    },
    earlier: () => read().filter((b) => !own.has(b.key)),
  };
}

/** A journal that keeps nothing (no key-value storage). */
export const noJournal: UnstoredJournal = {
  add: () => randomKey(),
  remove: () => {},
  earlier: () => [],
};
