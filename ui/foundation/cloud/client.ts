/**
 * Puts the cloud client together: accounts, documents and callables over one
 * service address, sharing the signed-in identity.
 */
import { safeStorage, type SafeStorage } from "../storage/safeStorage.ts";
import { AuthClient } from "./auth/authClient.ts";
import type { GoogleSignInProvider } from "./auth/googleProvider.ts";
import { Database } from "./db/database.ts";
import type { RetryPolicy } from "./db/context.ts";
import { openLocalStore } from "./db/localStore.ts";
import { storageJournal } from "./db/unstoredJournal.ts";
import { isCloudError } from "./errors.ts";
import { createFunctions } from "./functions.ts";
import { createTransport, type FetchLike } from "./transport.ts";
import type { CloudClient } from "./types.ts";

export interface CloudClientOptions {
  /** The service's prefix, e.g. "https://example.test/cloud". */
  readonly baseUrl: string;
  /** Where browser Google sign-in gets its Google identity token. */
  readonly google: GoogleSignInProvider;
  readonly storage?: SafeStorage;
  /** IndexedDB for the persistent cache and write queue; memory without it. */
  readonly indexedDB?: IDBFactory | undefined;
  /** Name of the IndexedDB database (and of the journal's storage key). */
  readonly cacheName?: string;
  readonly fetch?: FetchLike;
  readonly retry?: RetryPolicy;
  readonly listenWaitMs?: number;
  readonly now?: () => number;
}

export const DEFAULT_CACHE_NAME = "glimmet_den_cloud_cache";

export function createCloudClient(options: CloudClientOptions): CloudClient {
  const transport = createTransport(options.baseUrl, options.fetch);
  const storage = options.storage ?? safeStorage;
  const cacheName = options.cacheName ?? DEFAULT_CACHE_NAME;
  const auth = new AuthClient({
    transport,
    storage,
    google: options.google,
    ...(options.now ? { now: options.now } : {}),
  });
  /** The current token; none when signed out or the session just ended. */
  const token = async (force = false): Promise<string | null> => {
    if (!auth.currentUser()) return null;
    try {
      return await auth.getIdToken(force);
    } catch (error) {
      if (isCloudError(error) && error.code === "auth/no-current-user") {
        return null;
      }
      throw error;
    }
  };
  const db = new Database({
    transport,
    identity: { uid: () => auth.currentUser()?.uid ?? null, token },
    openStore: () => openLocalStore(options.indexedDB, cacheName),
    journal: storageJournal(storage, `${cacheName}_unstored`),
    retry: options.retry ?? { initialMs: 1000, maxMs: 15_000 },
    listenWaitMs: options.listenWaitMs ?? 25_000,
  });
  const stopFollowingUser = auth.onUserChanged(() => db.resume());
  const onOnline = () => db.resume();
  globalThis.addEventListener?.("online", onOnline);
  return {
    auth,
    db,
    functions: createFunctions(transport, () => token()),
    currentUser: () => auth.currentUser(),
    async close() {
      stopFollowingUser();
      globalThis.removeEventListener?.("online", onOnline);
      auth.close();
      await db.close();
    },
  };
}
