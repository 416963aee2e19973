/** The feedback stores of the running page, over the shared cloud client. */
import { networkState } from "../../foundation/platform/networkState.ts";
import { cloud } from "../../foundation/cloud/index.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import { flushQueue } from "./feedbackQueue.ts";
import type { SubmitDeps } from "./submitFeedback.ts";
import { createVoteStore, type VoteStore } from "./voteStore.ts";

/** The contact address of a form sent without one. */
export const PLACEHOLDER_EMAIL =
  (import.meta.env["VITE_FEEDBACK_PLACEHOLDER_EMAIL"] as string | undefined) ||
  "no-reply@glimmetden.invalid";

/** What the account session knows about the cloud's reachability. */
export interface CloudReach {
  readonly cloudOnline: boolean;
  readonly quotaExceeded: boolean;
}

export const deviceOnline = () => networkState().online();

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

/** What the feedback form needs of the page. */
export function pageFeedbackDeps(reach: () => CloudReach): SubmitDeps {
  return {
    db: {
      setDoc: (...args) => cloud().db.setDoc(...args),
      getDoc: (...args) => cloud().db.getDoc(...args),
      newDocumentPath: (...args) => cloud().db.newDocumentPath(...args),
    },
    online: deviceOnline,
    cloudAvailable: () => {
      const now = reach();
      return now.cloudOnline && !now.quotaExceeded;
    },
    notify: (notice) => void notices.show(notice),
    apiFetch: (path, init) => authorizedApiFetch(cloud(), path, init),
    placeholderEmail: PLACEHOLDER_EMAIL,
  };
}

/** Stores queued form feedback whenever the device reports its network is back. */
export function flushWhenOnline(deps: SubmitDeps): () => void {
  const onOnline = () => void flushQueue(deps);
  window.addEventListener("online", onOnline);
  return () => window.removeEventListener("online", onOnline);
}
