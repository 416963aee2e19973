export { pageVoteStore } from "./pageFeedback.ts";
export { useReplyVotes } from "./useReplyVotes.tsx";
export type { VoteStore } from "./voteStore.ts";
export { flushWhenOnline, pageFeedbackDeps } from "./pageFeedback.ts";
