export {
  attachmentPipelineSeams,
  useAttachmentSeam,
} from "./useAttachments.tsx";
export { processAttachmentFile } from "./processAttachmentFile.ts";
