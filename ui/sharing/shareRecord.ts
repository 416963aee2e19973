/**
 * The public copy of a conversation (`publicShares/{id}`) and the rules for
 * the ids and handles that address the public documents.
 */
import type { DocumentData } from "../foundation/cloud/index.ts";
import { serverTimestamp } from "../foundation/cloud/index.ts";

export const DEFAULT_SHARE_TITLE = "Shared Glimmet Den";
export const TEMPORARY_SHARE_TITLE = "Detective Mode Chat";
export const SHARE_TEXT = "Check out my Box at Glimmet Den! 🪲";

/** The service refuses documents over 1 MiB; keep room for the envelope. */
export const MAX_SHARE_BYTES = 1_048_576 - 8_192;

export interface SharedMessage {
  readonly role: string;
  readonly persona: string | null;
  readonly content: string;
}

export interface ShareSource {
  readonly temporary: boolean;
  readonly title: string | null | undefined;
  readonly messages: readonly {
    readonly role: string;
    readonly persona?: string | undefined;
    readonly content?: string | undefined;
  }[];
}

export function shareTitle(source: ShareSource): string {
  if (source.temporary) return TEMPORARY_SHARE_TITLE;
  return source.title?.trim() ? source.title : DEFAULT_SHARE_TITLE;
}

export function sharedMessages(source: ShareSource): SharedMessage[] {
  return source.messages.map((message) => ({
    role: message.role,
    persona: message.persona ?? null,
    content: typeof message.content === "string" ? message.content : "",
  }));
}

/** The document as written, with the server's time stamp. */
export function shareDocument(source: ShareSource): DocumentData {
  return {
    title: shareTitle(source),
    messages: sharedMessages(source),
    createdAt: serverTimestamp(),
  };
}

/** Size of the document's text as the service stores it (UTF-8 JSON). */
export function shareBytes(source: ShareSource): number {
  const text = JSON.stringify({
    title: shareTitle(source),
    messages: sharedMessages(source),
  });
  return new TextEncoder().encode(text).length;
}

export const shareLink = (base: string, id: string): string =>
  `${base}/shared/${id}`;

export const shareMessageText = (link: string): string =>
  `${SHARE_TEXT}\n${link}`;
