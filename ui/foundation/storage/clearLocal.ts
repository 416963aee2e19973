/**
 * Removing the device's own keys at once, except those named: the cloud
 * client's session, for example, belongs to the client and not to us.
 */
import type { StorageLike } from "./safeStorage.ts";

export type KeyedStorage = StorageLike & {
  readonly length: number;
  key(index: number): string | null;
};

/** Removes every key not in `keep`; returns the names removed. */
export function clearLocalKeys(
  keep: readonly string[],
  storage: KeyedStorage | undefined = globalThis.localStorage,
): string[] {
  if (!storage) return [];
  const removed: string[] = [];
  try {
    const names: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const name = storage.key(i);
      if (name !== null && !keep.includes(name)) names.push(name);
    }
    for (const name of names) {
      storage.removeItem(name);
      removed.push(name);
    }
  } catch (error) {
    console.warn("Local storage could not be cleared completely:", error);
  }
  return removed;
}
