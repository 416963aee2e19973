/**
 * Turns an attached file into text the personas can read: text documents
 * are read in the window; audio goes to the transcription endpoint and
 * other documents to the document reader, base64 inside a JSON body.
 */
import type { AttachmentType } from "../store/types.ts";
import { isTextDocument } from "./attachmentRules.ts";
import { jsonBodyWithBase64, readBase64Blob } from "./readFileBase64.ts";

export const DOCUMENT_UNREADABLE = "The document couldn't be read.";
export const EMPTY_TRANSCRIPT = "Empty transcript returned.";
export const TRANSCRIPTION_FAILED = "Audio transcription failed.";

export interface ProcessingResult {
  readonly transcript?: string;
  readonly extractedText?: string;
}

export interface ProcessingDeps {
  /** authorizedApiFetch bound to the signed-in account. */
  apiFetch(path: string, init: RequestInit): Promise<Response>;
  log?(line: string, ...details: unknown[]): void;
}

export const stageTag = (n: number) => `[ATTACHMENT PIPELINE Stage ${n}]`;

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

async function errorField(response: Response): Promise<string | null> {
  try {
    const body: unknown = await response.json();
    const error =
      typeof body === "object" && body !== null
        ? (body as { error?: unknown }).error
        : undefined;
    return typeof error === "string" && error !== "" ? error : null;
  } catch {
    return null;
  }
}

async function readJson(response: Response): Promise<Record<string, unknown>> {
  const body: unknown = await response.json().catch(() => null);
  return typeof body === "object" && body !== null
    ? (body as Record<string, unknown>)
    : {};
}

async function postBase64(
  deps: ProcessingDeps,
  path: string,
  field: string,
  base64: Blob,
  rest: Record<string, unknown>,
): Promise<Response> {
  deps.log?.(`${stageTag(3)} POST ${path}`);
  return deps.apiFetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: jsonBodyWithBase64(field, base64, rest),
  });
}

async function transcribe(
  deps: ProcessingDeps,
  base64: Blob,
  mimeType: string,
  fileName: string,
): Promise<ProcessingResult> {
  try {
    const response = await postBase64(
      deps,
      "/api/transcribe",
      "audioBase64",
      base64,
      {
        mimeType: mimeType || "audio/mp3",
        fileName,
      },
    );
    if (!response.ok)
      throw new Error(
        (await errorField(response)) ?? `Server status ${response.status}`,
      );
    const transcript = (await readJson(response))["transcript"];
    if (typeof transcript !== "string" || transcript === "")
      throw new Error(EMPTY_TRANSCRIPT);
    return { transcript };
  } catch (error) {
    throw new Error(messageOf(error, TRANSCRIPTION_FAILED));
  }
}

async function extract(
  deps: ProcessingDeps,
  base64: Blob,
  mimeType: string,
  fileName: string,
): Promise<ProcessingResult> {
  try {
    const response = await postBase64(
      deps,
      "/api/extract-document",
      "fileBase64",
      base64,
      { mimeType, fileName },
    );
    if (!response.ok)
      throw new Error((await errorField(response)) ?? DOCUMENT_UNREADABLE);
    const text = (await readJson(response))["text"];
    if (typeof text !== "string" || text === "")
      throw new Error(DOCUMENT_UNREADABLE);
    return { extractedText: text };
  } catch (error) {
    throw new Error(messageOf(error, DOCUMENT_UNREADABLE));
  }
}

/** The transcript or text of a file; fails with a message fit for a toast. */
export async function processAttachmentFile(
  file: Blob & { name?: string },
  type: AttachmentType,
  deps: ProcessingDeps,
): Promise<ProcessingResult> {
  const name = file.name || "attachment";
  const mimeType = file.type || "";
  if (type === "document" && isTextDocument({ name, type: mimeType })) {
    deps.log?.(`${stageTag(2)} reading ${name} as text in the window`);
    let text = "";
    try {
      text = (await file.text()).trim();
    } catch {
      text = "";
    }
    if (text === "") throw new Error(DOCUMENT_UNREADABLE);
    return { extractedText: text };
  }
  if (type !== "audio" && type !== "document") {
    console.warn(`${stageTag(2)} nothing to read from a ${type} file`);
    return {};
  }
  deps.log?.(`${stageTag(2)} reading ${name} as base64`);
  const base64 = await readBase64Blob(file);
  return type === "audio"
    ? transcribe(deps, base64, mimeType, name)
    : extract(deps, base64, mimeType, name);
}
