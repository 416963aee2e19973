/**
 * The debounced sync of the synced account fields: a local change is
 * written to `users/{uid}` 2 seconds after the last change, unless the
 * fields equal what was last read from or written to the cloud.
 */
import {
  serverTimestamp,
  type CloudDatabase,
} from "../foundation/cloud/index.ts";
import type { AccountStore } from "./accountState.ts";
import {
  documentFields,
  syncedText,
  type SyncedFields,
} from "./syncedFields.ts";

export const SYNC_DELAY_MS = 2_000;

interface Waiting {
  readonly uid: string;
  readonly text: string;
  readonly timer: ReturnType<typeof setTimeout>;
}

export function startCloudSync(
  store: AccountStore,
  db: Pick<CloudDatabase, "updateDoc">,
  delayMs = SYNC_DELAY_MS,
): () => void {
  let waiting: Waiting | null = null;
  const cancel = () => {
    if (waiting) clearTimeout(waiting.timer);
    waiting = null;
  };

  const write = (uid: string, text: string, fields: SyncedFields) => {
    waiting = null;
    store.set({ baseline: { uid, text } });
    if (store.get().user?.uid !== uid) return;
    store.set({ localEditWaiting: false });
    db.updateDoc(`users/${uid}`, {
      ...documentFields(fields),
      updatedAt: serverTimestamp(),
    }).catch((error: unknown) =>
      console.error("Error syncing to cloud:", error),
    );
  };

  const check = () => {
    const state = store.get();
    const uid = state.user?.uid;
    if (!state.profileLoaded || !uid) return cancel();
    if (state.baseline && state.baseline.uid !== uid) return cancel();
    const text = syncedText(state.fields);
    if (!state.baseline) {
      cancel();
      store.set({ baseline: { uid, text } });
      return;
    }
    // Back to what the cloud holds: nothing to write, not even a pending change.
    if (text === state.baseline.text) return cancel();
    if (waiting && waiting.uid === uid && waiting.text === text) return;
    cancel();
    const fields = state.fields;
    waiting = {
      uid,
      text,
      timer: setTimeout(() => write(uid, text, fields), delayMs),
    };
  };

  const stop = store.subscribe(check);
  check();
  return () => {
    stop();
    cancel();
  };
}
