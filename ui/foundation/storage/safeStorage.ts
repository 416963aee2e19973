/**
 * Exception-free access to the page's local key-value storage. A blocked,
 * full or missing storage never throws: reads behave as if the key were
 * absent and writes are dropped, each with one warning.
 */
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  clear(): void;
}

export type WarnFn = (message: string, error: unknown) => void;

export interface SafeStorage {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  clear(): void;
}

/** The page's storage, or undefined when merely touching it throws. */
export function pageStorage(): StorageLike | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

export function createSafeStorage(
  backing: () => StorageLike | undefined = pageStorage,
  warn: WarnFn = (message, error) => console.warn(message, error),
): SafeStorage {
  const attempt = <T>(
    message: string,
    fallback: T,
    run: (s: StorageLike) => T,
  ): T => {
    try {
      const storage = backing();
      if (!storage) throw new Error("local storage is unavailable");
      return run(storage);
    } catch (error) {
      warn(message, error);
      return fallback;
    }
  };
  return {
    get: (key) =>
      attempt("Storage access failed:", null, (s) => s.getItem(key)),
    set: (key, value) =>
      attempt("Storage write failed:", undefined, (s) => s.setItem(key, value)),
    remove: (key) =>
      attempt("Storage remove failed:", undefined, (s) => s.removeItem(key)),
    clear: () => attempt("Storage clear failed:", undefined, (s) => s.clear()),
  };
}

export const safeStorage: SafeStorage = createSafeStorage();
