/**
 * Building and reading conversation and message records: titles, the rule
 * that no field is ever stored empty, and the mapping of delivered documents.
 */
import type {
  CloudDatabase,
  DocumentSnapshot,
} from "../../foundation/cloud/index.ts";
import { PERSONA_KEYS, type PersonaKey } from "../personas/personaTable.ts";
import {
  NEW_CHAT_TITLE,
  type AttachmentRecord,
  type ChatRecord,
  type MessageRecord,
  type RecordTime,
} from "./types.ts";

export const TITLE_LENGTH = 30;

/** New Chat with an initial prompt: its first 30 characters, no ellipsis. */
export const newChatTitle = (initialPrompt?: string): string =>
  initialPrompt ? initialPrompt.slice(0, TITLE_LENGTH) : NEW_CHAT_TITLE;

/** Titles made from a sent prompt: 30 characters, then "..." when longer. */
export const promptTitle = (prompt: string): string =>
  prompt.length > TITLE_LENGTH ? `${prompt.slice(0, TITLE_LENGTH)}...` : prompt;

/** "New Chat" and empty titles are replaced by the next prompt sent. */
export const isUntitled = (title: string | undefined): boolean =>
  !title || title === NEW_CHAT_TITLE;

/**
 * A copy without fields that hold nothing (undefined, null, empty text),
 * nested maps included: the database never receives an unset value.
 */
export function withoutEmptyFields<T extends object>(record: {
  [K in keyof T]: T[K] | undefined | null;
}): T {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) {
    if (value === undefined || value === null || value === "") continue;
    out[key] =
      typeof value === "object" &&
      !Array.isArray(value) &&
      Object.getPrototypeOf(value) === Object.prototype
        ? withoutEmptyFields(value as object)
        : value;
  }
  return out as T;
}

/** A record's stored form: the id is the document's name, not a field. */
export function storedForm(
  record: MessageRecord | ChatRecord,
): Record<string, unknown> {
  const { id: _id, ...fields } = record;
  return withoutEmptyFields<Record<string, unknown>>(fields);
}

const text = (value: unknown): string =>
  typeof value === "string" ? value : "";
const time = (value: unknown): RecordTime | undefined =>
  value === null || value === undefined ? undefined : (value as RecordTime);
const isPersona = (value: unknown): value is PersonaKey =>
  (PERSONA_KEYS as readonly unknown[]).includes(value);

export function chatFromDocument(doc: DocumentSnapshot): ChatRecord {
  const data = doc.data() ?? {};
  const createdAt = time(data["createdAt"]);
  const updatedAt = time(data["updatedAt"]);
  return {
    id: doc.id,
    userId: text(data["userId"]),
    isChaos: data["isChaos"] === true,
    title: text(data["title"]),
    ...(createdAt !== undefined ? { createdAt } : {}),
    ...(updatedAt !== undefined ? { updatedAt } : {}),
  };
}

export function messageFromDocument(doc: DocumentSnapshot): MessageRecord {
  const data = doc.data() ?? {};
  const fields: Record<string, unknown> = {
    id: doc.id,
    role: data["role"] === "user" ? "user" : "ai",
    content: text(data["content"]),
  };
  const timestamp = time(data["timestamp"]);
  if (timestamp !== undefined) fields["timestamp"] = timestamp;
  if (isPersona(data["persona"])) fields["persona"] = data["persona"];
  if (data["status"] === "loading" || data["status"] === "done")
    fields["status"] = data["status"];
  if (typeof data["requestId"] === "string")
    fields["requestId"] = data["requestId"];
  if (typeof data["attachment"] === "object" && data["attachment"] !== null)
    fields["attachment"] = data["attachment"] as AttachmentRecord;
  if (typeof data["errorInfo"] === "object" && data["errorInfo"] !== null)
    fields["errorInfo"] = data["errorInfo"];
  return fields as unknown as MessageRecord;
}

export const chatPath = (chatId: string) => `chats/${chatId}`;
export const messagesPath = (chatId: string) => `chats/${chatId}/messages`;
export const messagePath = (chatId: string, messageId: string) =>
  `chats/${chatId}/messages/${messageId}`;
export const legacyChatPath = (uid: string, chatId: string) =>
  `users/${uid}/chats/${chatId}`;

/** A new message document id in the conversation (nothing is written). */
export function newMessageId(db: CloudDatabase, chatId: string): string {
  const path = db.newDocumentPath(messagesPath(chatId));
  return path.slice(path.lastIndexOf("/") + 1);
}
