// The attachment path of the workspace in a bare page: a chosen file becomes
// the composer's chip, and its base64 request body goes to a loopback echo.
// Each way is run beside a naive peer that encodes the whole file on the
// page's thread (one readAsDataURL or one btoa) before anything else.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { AttachmentChip } from "../../ui/conversation/attachments/AttachmentChip.tsx";
import { chooseFile } from "../../ui/conversation/attachments/attachmentChoice.ts";
import {
  jsonBodyWithBase64,
  readBase64Blob,
} from "../../ui/conversation/attachments/readFileBase64.ts";
import type { PendingAttachment } from "../../ui/conversation/send/types.ts";

const root = createRoot(document.getElementById("root")!);
const show = (attachment: PendingAttachment | null) =>
  flushSync(() =>
    root.render(attachment ? <AttachmentChip attachment={attachment} /> : null),
  );

/** The longest task the page ran while `work` ran. */
async function timed(work: () => Promise<void>) {
  // Let the file's making finish and its long task be reported first.
  await new Promise((resolve) => setTimeout(resolve, 300));
  const tasks: number[] = [];
  const observer = new PerformanceObserver((list) =>
    list.getEntries().forEach((entry) => tasks.push(entry.duration)),
  );
  observer.observe({ type: "longtask", buffered: false });
  const start = performance.now();
  await work();
  const ms = performance.now() - start;
  await new Promise((resolve) => setTimeout(resolve, 100));
  observer.disconnect();
  return { ms, longestTaskMs: Math.max(0, ...tasks) };
}

const nextFrame = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

function naiveBase64(buffer: ArrayBuffer): string {
  const bytes = new Uint8Array(buffer);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function naiveDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.readAsDataURL(file);
  });
}

function makeFile(mb: number): File {
  const bytes = new Uint8Array(mb * 1_048_576);
  for (let i = 0; i < bytes.length; i += 65536)
    crypto.getRandomValues(bytes.subarray(i, i + 65536));
  return new File([bytes], "recording.mp3", { type: "audio/mpeg" });
}

async function post(body: Blob | string) {
  const response = await fetch("/echo", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body,
  });
  return Number(await response.text());
}

(window as unknown as { bench: unknown }).bench = {
  async chip(way: "ours" | "naive", mb: number) {
    const file = makeFile(mb);
    show(null);
    const result = await timed(async () => {
      if (way === "ours") {
        let pending: PendingAttachment | null = null;
        void chooseFile(
          file,
          { current: () => pending, set: (next) => show((pending = next)) },
          {
            // Processing runs on; the chip is what is timed.
            process: () => new Promise(() => {}),
            notify: () => undefined,
            previewUrl: (f) => URL.createObjectURL(f),
          },
        );
      } else {
        // The peer encodes first, then shows the chip.
        const url = await naiveDataUrl(file);
        const body = JSON.stringify({ audioBase64: url.split(",")[1] });
        show({ file, type: "audio", name: file.name, size: body.length });
      }
      await nextFrame();
      if (!document.querySelector("[data-attachment-chip]"))
        throw new Error("no chip");
    });
    return result;
  },

  async steps(mb: number) {
    const file = makeFile(mb);
    let base64: Blob | null = null;
    let body: Blob | null = null;
    const read = await timed(async () => {
      base64 = await readBase64Blob(file);
    });
    const build = await timed(async () => {
      body = jsonBodyWithBase64("audioBase64", base64!, {});
    });
    const send = await timed(async () => {
      await post(body!);
    });
    return { read, build, send };
  },

  async body(way: "ours" | "naive" | "dataUrl", mb: number) {
    const file = makeFile(mb);
    let received = 0;
    const result = await timed(async () => {
      if (way === "ours") {
        received = await post(
          jsonBodyWithBase64(
            "audioBase64",
            await readBase64Blob(
              file,
              Number(new URLSearchParams(location.search).get("slice")) ||
                undefined,
            ),
            {
              mimeType: file.type,
              fileName: file.name,
            },
          ),
        );
      } else if (way === "naive") {
        const base64 = naiveBase64(await file.arrayBuffer());
        received = await post(
          JSON.stringify({
            audioBase64: base64,
            mimeType: file.type,
            fileName: file.name,
          }),
        );
      } else {
        const url = await naiveDataUrl(file);
        received = await post(
          JSON.stringify({
            audioBase64: url.split(",")[1],
            mimeType: file.type,
            fileName: file.name,
          }),
        );
      }
    });
    return { ...result, received };
  },
};
