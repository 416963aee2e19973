/**
 * The backend address through the cloud database (`system_config/api_base`):
 * a browser or desktop page served from a public origin publishes that
 * origin, and the mobile shell reads it to know where the API lives. Only
 * administrators may publish — every mobile user's identity token goes to
 * that address — so anyone else skips the write quietly; readers go on.
 */
import type { CloudDatabase } from "../foundation/cloud/index.ts";
import type { NetworkState } from "../foundation/platform/networkState.ts";
import type { PlatformKind } from "../foundation/platform/platform.ts";
import { LOCAL_KEYS, writeKey } from "../foundation/storage/localKeys.ts";
import type { SafeStorage } from "../foundation/storage/safeStorage.ts";
import type { AccountStore } from "./accountState.ts";

export const API_BASE_PATH = "system_config/api_base";

export interface ApiSyncDeps {
  readonly store: AccountStore;
  readonly network: NetworkState;
  readonly db: Pick<CloudDatabase, "getDoc" | "setDoc">;
  readonly platform: PlatformKind;
  /** The page's own origin. */
  readonly origin: string;
  /** The cloud hosting platform's domain suffix. */
  readonly hostingSuffix: string;
  /** Whether the signed-in account may write the published address. */
  readonly mayPublish: (email: string | null | undefined) => boolean;
  readonly storage?: SafeStorage;
  readonly now?: () => Date;
  readonly log?: (line: string, ...details: unknown[]) => void;
  readonly warn?: (line: string, ...details: unknown[]) => void;
}

/** An origin others could reach: public, not this machine. */
export function publishableOrigin(
  origin: string,
  hostingSuffix: string,
): boolean {
  const looksServed =
    (hostingSuffix !== "" && origin.includes(hostingSuffix)) ||
    origin.startsWith("http://") ||
    origin.startsWith("https://");
  return (
    looksServed &&
    !origin.includes("localhost") &&
    !origin.includes("127.0.0.1")
  );
}

/** One run of the sync, with the account's state as it is now. */
export async function syncApiBase(deps: ApiSyncDeps): Promise<void> {
  const log = deps.log ?? console.log;
  const warn = deps.warn ?? console.warn;
  const { cloudOnline, quotaExceeded, user } = deps.store.get();
  if (!cloudOnline || quotaExceeded || !deps.network.online()) {
    log(
      "[API Sync] Deferred: Firestore is offline, unreachable, or quota exceeded.",
    );
    return;
  }
  if (deps.platform === "mobile") {
    try {
      const snapshot = await deps.db.getDoc(API_BASE_PATH, "server");
      const backendUrl = snapshot.exists() ? snapshot.data()?.backendUrl : null;
      if (typeof backendUrl === "string" && backendUrl !== "") {
        writeKey(LOCAL_KEYS.resolvedApiUrl, backendUrl, deps.storage);
        log(
          "[API Sync] Successfully resolved active backend URL from Firestore for Android:",
          backendUrl,
        );
      }
    } catch (error) {
      warn(
        "[API Sync] Failed to resolve backend URL from Firestore (deferred):",
        error,
      );
    }
    return;
  }
  if (!publishableOrigin(deps.origin, deps.hostingSuffix)) return;
  if (!user || user.isAnonymous || !deps.mayPublish(user.email)) {
    log(
      "[API Sync] Not published: only administrators set the backend address.",
    );
    return;
  }
  try {
    await deps.db.setDoc(
      API_BASE_PATH,
      {
        backendUrl: deps.origin,
        updatedAt: (deps.now ?? (() => new Date()))().toISOString(),
      },
      { merge: true },
    );
    log(
      "[API Sync] Published current browser backend URL to Firestore:",
      deps.origin,
    );
  } catch (error) {
    warn(
      "[API Sync] Failed to publish backend URL to Firestore (deferred):",
      error,
    );
  }
}

/**
 * Runs the sync whenever the cloud's reachability, the quota flag, the
 * network flag or the signed-in account changes.
 */
export function startApiSync(deps: ApiSyncDeps): () => void {
  let last: string | null = null;
  const maybeRun = () => {
    const { cloudOnline, quotaExceeded, user } = deps.store.get();
    const now = JSON.stringify([
      cloudOnline,
      quotaExceeded,
      deps.network.online(),
      user?.uid ?? null,
    ]);
    if (now === last) return;
    last = now;
    void syncApiBase(deps);
  };
  const stops = [
    deps.store.subscribe(maybeRun),
    deps.network.subscribe(maybeRun),
  ];
  maybeRun();
  return () => stops.forEach((stop) => stop());
}
