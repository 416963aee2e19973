/**
 * The attachment feature as the workspace plugs it in: the pickers and chip
 * for the view, and the reading, processing and storage fitting for the send
 * pipeline.
 */
import { translate } from "../../foundation/i18n/translate.ts";
import { useMemo, useRef, type ChangeEvent } from "react";
import { cloud } from "../../foundation/cloud/index.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { authorizedApiFetch } from "../../foundation/platform/runtime.ts";
import type { PipelineSeams } from "../send/pipelineDeps.ts";
import type { PendingAttachment } from "../send/types.ts";
import type { AttachmentSeam, AttachmentSlot } from "../view/seams.ts";
import { AttachmentChip } from "./AttachmentChip.tsx";
import { chooseFile } from "./attachmentChoice.ts";
import { FILE_ACCEPT, PHOTO_ACCEPT } from "./attachmentRules.ts";
import { shrinkImage } from "./imageShrink.ts";
import { processAttachmentFile } from "./processAttachmentFile.ts";
import { readFileBase64 } from "./readFileBase64.ts";
import { fitForStorage } from "./storedAttachment.ts";

const log = (line: string, ...details: unknown[]) =>
  console.log(line, ...details);

const processingDeps = {
  apiFetch: (path: string, init: RequestInit) =>
    authorizedApiFetch(cloud(), path, init),
  log,
};

function processPending(attachment: PendingAttachment) {
  if (!attachment.file) return Promise.resolve({});
  return processAttachmentFile(
    attachment.file,
    attachment.type,
    processingDeps,
  );
}

/** What the send pipeline needs of attachments; stable, so set once. */
export const attachmentPipelineSeams: Partial<PipelineSeams> = {
  processAttachment: processPending,
  readFileBase64,
  storedAttachment: (record, file) =>
    fitForStorage(record, file, { shrinkImage, log }),
};

function Pickers(props: {
  slot: AttachmentSlot;
  photo: React.RefObject<HTMLInputElement | null>;
  file: React.RefObject<HTMLInputElement | null>;
  language: string;
}) {
  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const chosen = input.files?.[0];
    // Reset so the same file can be chosen again.
    input.value = "";
    if (!chosen) return;
    void chooseFile(chosen, props.slot, {
      process: (file, type) =>
        processAttachmentFile(file, type, processingDeps),
      notify: (notice) => void notices.show(notice),
      previewUrl: (file) => URL.createObjectURL(file),
      log,
    });
  };
  return (
    <>
      <input
        ref={props.photo}
        type="file"
        accept={PHOTO_ACCEPT}
        hidden
        data-picker="photo"
        aria-label={translate("composer_picker_photo", props.language)}
        onChange={onChange}
      />
      <input
        ref={props.file}
        type="file"
        accept={FILE_ACCEPT}
        hidden
        data-picker="file"
        aria-label={translate("composer_picker_file", props.language)}
        onChange={onChange}
      />
    </>
  );
}

/** The view's attachment seam: two pickers, the menu's entries and the chip. */
export function useAttachmentSeam(language: string): AttachmentSeam {
  const photo = useRef<HTMLInputElement | null>(null);
  const file = useRef<HTMLInputElement | null>(null);
  return useMemo(
    () => ({
      pickers: (slot) => (
        <Pickers slot={slot} photo={photo} file={file} language={language} />
      ),
      pick: (kind) => (kind === "photo" ? photo : file).current?.click(),
      chip: (attachment, onRemove) => (
        <AttachmentChip
          attachment={attachment}
          onRemove={onRemove}
          language={language}
        />
      ),
    }),
    [language],
  );
}
