/** What the routing of one persona turn takes in. */
import type { UserLocation } from "../prompt/personaSettings.ts";
import type { ReplyStreamObserver } from "./replyStream.ts";

/** A conversation turn as the history carries it (Gemini's content shape). */
export interface HistoryTurn {
  readonly role: "user" | "model";
  readonly parts: readonly { readonly text: string }[];
}

/** The attachment of the prompt, prepared by the send pipeline. */
export interface Media {
  readonly type: "image" | "audio" | "document";
  readonly mimeType?: string;
  /** Image bytes in base64, without a data-address prefix. */
  readonly base64?: string;
  readonly fileName?: string;
  readonly transcript?: string;
  readonly extractedText?: string;
}

/** A POST to the API service with the identity token (authorizedApiFetch, bound). */
export type ApiFetch = (path: string, init: RequestInit) => Promise<Response>;

export interface RoutingDeps {
  readonly apiFetch: ApiFetch;
  /** Console lines of the send trace; console.log when absent. */
  readonly log?: (line: string, ...details: unknown[]) => void;
  /** The clock of the trace lines; the device clock when absent. */
  readonly now?: () => Date;
  /** Asks for the reply as it is written, and hears it (absent: whole replies). */
  readonly stream?: ReplyStreamObserver;
}
