/** Small helpers for tests that run the client against the real service. */
import { IDBFactory } from "fake-indexeddb";
import {
  createSafeStorage,
  type SafeStorage,
  type StorageLike,
} from "../../storage/safeStorage.ts";
import { googleIdentityServicesProvider } from "../auth/googleProvider.ts";
import { createCloudClient, type CloudClientOptions } from "../client.ts";
import type { CloudClient } from "../types.ts";

export function memoryStorage(): SafeStorage {
  const items = new Map<string, string>();
  const backing: StorageLike = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
    clear: () => items.clear(),
  };
  return createSafeStorage(() => backing);
}

/** The real Google seam, pointed at a script that cannot load (as Google cannot be reached here). */
export const unreachableGoogle = googleIdentityServicesProvider({
  clientId: "test-client.apps.example",
  scriptUrl: "http://127.0.0.1:9/gsi/client",
  loadTimeoutMs: 2000,
});

/** One device: its local storage and IndexedDB outlive the clients made on it. */
export interface Device {
  readonly storage: SafeStorage;
  readonly indexedDB: IDBFactory;
  client(extra?: Partial<CloudClientOptions>): CloudClient;
}

export function device(baseUrl: string): Device {
  const storage = memoryStorage();
  const indexedDB = new IDBFactory();
  return {
    storage,
    indexedDB,
    client: (extra = {}) =>
      createCloudClient({
        baseUrl,
        google: unreachableGoogle,
        storage,
        indexedDB,
        retry: { initialMs: 50, maxMs: 400 },
        listenWaitMs: 20_000,
        ...extra,
      }),
  };
}

/** Records every request (its path) and which ones are still open. */
export function recordingFetch() {
  const sent: string[] = [];
  const open = new Set<{ path: string; signal: AbortSignal | undefined }>();
  const fetchImpl = async (input: string, init?: RequestInit) => {
    const entry = {
      path: new URL(input).pathname.replace(/^\/cloud/, ""),
      signal: init?.signal ?? undefined,
    };
    sent.push(entry.path);
    open.add(entry);
    try {
      return await fetch(input, init);
    } finally {
      open.delete(entry);
    }
  };
  return { fetch: fetchImpl, sent, open };
}

/**
 * Collects values pushed by a callback and waits for one that matches; a
 * wait that runs out fails with everything seen, to show what went wrong.
 */
export function collector<T>(show: (item: T) => unknown = (item) => item) {
  const items: T[] = [];
  const waiters: { test: (item: T) => boolean; resolve: (item: T) => void }[] =
    [];
  return {
    items,
    push(item: T) {
      items.push(item);
      for (const waiter of [...waiters]) {
        if (waiter.test(item)) {
          waiters.splice(waiters.indexOf(waiter), 1);
          waiter.resolve(item);
        }
      }
    },
    /** The first value (already seen or still to come) that passes `test`. */
    until(test: (item: T) => boolean, timeoutMs = 15_000): Promise<T> {
      const seen = items.find(test);
      if (seen !== undefined) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const waiter = {
          test,
          resolve: (item: T) => {
            clearTimeout(timer);
            resolve(item);
          },
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(waiter), 1);
          reject(new Error(`not seen; got ${JSON.stringify(items.map(show))}`));
        }, timeoutMs);
        waiters.push(waiter);
      });
    },
  };
}

/** `promise`, or a failure naming `what` when it does not settle in time. */
export function within<T>(what: string, promise: Promise<T>, ms = 15_000) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`never settled: ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Polls `check` until it holds (for states without an event). */
export async function eventually(check: () => boolean, what: string) {
  for (let i = 0; i < 400; i++) {
    if (check()) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error(`never happened: ${what}`);
}

let counter = 0;
export const uniqueEmail = (label: string) =>
  `${label}-${Date.now().toString(36)}-${counter++}@example.test`;
