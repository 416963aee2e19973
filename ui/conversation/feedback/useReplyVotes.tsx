/**
 * The vote seam of the conversation view, over one vote store for the page.
 * The seam object changes with every vote so the cards draw again.
 */
import { useMemo, useSyncExternalStore } from "react";
import type { VoteSeam } from "../view/seams.ts";
import { VoteReasons } from "./VoteReasons.tsx";
import type { VoteStore } from "./voteStore.ts";

export function useReplyVotes(store: VoteStore, language: string): VoteSeam {
  const version = useSyncExternalStore(store.subscribe, store.version);
  return useMemo(
    () => ({
      voteOf: (message) => store.voteOf(message.id),
      cast: (message, vote, context) => void store.vote(message, vote, context),
      reasons: (message, context) => (
        <VoteReasons
          chosen={store.reasonOf(message.id)}
          onChoose={(reason) => void store.reason(message, reason, context)}
          language={language}
        />
      ),
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [store, version, language],
  );
}
