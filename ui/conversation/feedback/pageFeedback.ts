/** The feedback stores of the running page, over the shared cloud client. */
import { cloud } from "../../foundation/cloud/index.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { createVoteStore, type VoteStore } from "./voteStore.ts";

/** What the account session knows about the cloud's reachability. */
export interface CloudReach {
  readonly cloudOnline: boolean;
  readonly quotaExceeded: boolean;
}

export const deviceOnline = () => globalThis.navigator?.onLine !== false;

export function pageVoteStore(reach: () => CloudReach): VoteStore {
  // The client is reached on first use, not when the page draws.
  return createVoteStore({
    db: {
      addDoc: (...args) => cloud().db.addDoc(...args),
      updateDoc: (...args) => cloud().db.updateDoc(...args),
      getDocs: (...args) => cloud().db.getDocs(...args),
    },
    reachable: () => {
      const now = reach();
      return now.cloudOnline && !now.quotaExceeded && deviceOnline();
    },
    email: () => cloud().auth.currentUser()?.email ?? null,
    notify: (notice) => void notices.show(notice),
  });
}
