export { pageVoteStore, type CloudReach } from "./pageFeedback.ts";
export { useReplyVotes } from "./useReplyVotes.tsx";
export type { VoteStore } from "./voteStore.ts";
export { flushWhenOnline, pageFeedbackDeps } from "./pageFeedback.ts";
export { FeedbackForm } from "./FeedbackForm.tsx";
