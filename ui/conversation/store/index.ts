export * from "./types.ts";
export type { ConversationStore, CreateChatOptions } from "./storeApi.ts";
export { toMillis } from "./time.ts";
export { conversationStore, resetConversationStore } from "./sharedStore.ts";
export {
  createConversationStore,
  type ConversationStoreDeps,
} from "./conversationStore.ts";
