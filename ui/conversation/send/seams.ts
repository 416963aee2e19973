/**
 * What the pipeline does where a later feature has not plugged in: no tool
 * cards, no devil-mode story, no companions, and attachments taken as the
 * composer prepared them.
 */
import { readFileBase64 } from "../attachments/readFileBase64.ts";
import { isMovieRequest } from "./movieRequest.ts";
import type { PipelineSeams } from "./pipelineDeps.ts";

export const DEFAULT_SEAMS: PipelineSeams = {
  detectSmartCard: () => null,
  isMovieRequest,
  processAttachment: async () => ({}),
  readFileBase64,
  storedAttachment: async (record) => record,
  devilMode: () => false,
  devilReply: () => null,
  storyHooks: async () => ({ handled: false }),
  storyStart: () => undefined,
  connectStory: () => () => undefined,
  apology: () => undefined,
  revoltActive: () => false,
  replyStored: () => undefined,
};
