export type { SendPipeline, SendState, PendingAttachment } from "./types.ts";
export type {
  PersonaRoute,
  PipelineDeps,
  PipelineSeams,
  WorkspaceAccess,
  SmartCardMatch,
} from "./pipelineDeps.ts";
export { createSendPipeline, CANCELLED_REPLY } from "./pipeline.ts";
export {
  useConversation,
  type ConversationView,
  type UseConversationOptions,
} from "./useConversation.ts";
