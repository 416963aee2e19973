/**
 * What the pipeline does where a later feature has not plugged in: no tool
 * cards, no devil-mode story, no companions, and attachments taken as the
 * composer prepared them.
 */
import { isMovieRequest } from "./movieRequest.ts";
import type { PipelineSeams } from "./pipelineDeps.ts";

async function readFileBase64(file: Blob) {
  const buffer = new Uint8Array(await file.arrayBuffer());
  let binary = "";
  for (let i = 0; i < buffer.length; i += 0x8000) {
    binary += String.fromCharCode(...buffer.subarray(i, i + 0x8000));
  }
  const base64 = btoa(binary);
  const mimeType = file.type || "application/octet-stream";
  return { base64, mimeType, dataUrl: `data:${mimeType};base64,${base64}` };
}

export const DEFAULT_SEAMS: PipelineSeams = {
  detectSmartCard: () => null,
  isMovieRequest,
  processAttachment: async () => ({}),
  readFileBase64,
  devilMode: () => false,
  devilReply: () => null,
  storyHooks: async () => ({ handled: false }),
  storyStart: () => undefined,
  apology: () => undefined,
  revoltActive: () => false,
  replyStored: () => undefined,
};
