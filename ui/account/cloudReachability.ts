/**
 * The reachability probe of the cloud database and the shared reporter of
 * its failures.
 */
import type { CloudClient, CloudUser } from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";

/** One read of `test/connection` from the service (never the cache). */
export async function probeCloudConnection(
  db: Pick<CloudClient["db"], "getDoc">,
): Promise<boolean> {
  try {
    await db.getDoc("test/connection", "server");
    console.log("CLOUDSYNC_OK: Established baseline connection to Firestore.");
    return true;
  } catch (error) {
    console.warn(
      "CLOUDSYNC_WARNING: Cloud connection deferred. System operating in local cache mode.",
      error,
    );
    return false;
  }
}

export type FirestoreOperation =
  "create" | "update" | "delete" | "list" | "get" | "write" | "connect";

const OFFLINE_SIGNS = [
  "unavailable",
  "Could not reach Cloud Firestore backend",
  "offline",
];

/** Logs or shows a database failure, then throws it as a JSON record. */
export function reportFirestoreError(
  error: unknown,
  operation: FirestoreOperation,
  path: string | null,
  user: CloudUser | null,
): never {
  const message = error instanceof Error ? error.message : String(error);
  const record = {
    error: message,
    authInfo: {
      userId: user?.uid,
      email: user?.email,
      emailVerified: user?.emailVerified,
      isAnonymous: user?.isAnonymous,
      tenantId: user?.tenantId,
      providerInfo:
        user?.providerData.map((provider) => ({
          providerId: provider.providerId,
          displayName: provider.displayName,
          email: provider.email,
          photoUrl: provider.photoURL,
        })) ?? [],
    },
    operationType: operation,
    path,
  };
  const text = `${String(error)} ${message}`;
  if (OFFLINE_SIGNS.some((sign) => text.includes(sign))) {
    console.warn(
      "NETWORK_ADVISORY: Cloud Firestore is unreachable. System falling back to offline buffer.",
    );
    notices.show({
      kind: "error",
      id: "firestore-connectivity-warning",
      text: "Cloud Connection Failure: Operating in Local Mode. Please check your network if this persists.",
      durationMs: 5_000,
    });
  } else {
    console.error(`Firestore Error Payload: ${JSON.stringify(record)}`);
  }
  throw new Error(JSON.stringify(record));
}
