export {
  attachmentPipelineSeams,
  useAttachmentSeam,
} from "./useAttachments.tsx";
