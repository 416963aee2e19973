/**
 * Places where later features plug into the view. Each is optional: without
 * it the view draws its frame and does nothing more.
 */
import type { ReactNode } from "react";
import type { ShownMessage } from "./viewTypes.ts";

export type Vote = "good" | "bad";

/** Reply votes and their reasons. */
export interface VoteSeam {
  voteOf(message: ShownMessage): Vote | null;
  cast(message: ShownMessage, vote: Vote): void;
  /** The reasons box under a reply voted bad. */
  reasons?(message: ShownMessage): ReactNode;
}

/** Tool cards drawn in place of a turn's replies. */
export interface CardSeam {
  /** The card panel for a prompt, or null when no card answers it. */
  cardFor(prompt: string): ReactNode | null;
  /** The prompt was opened to all personas ("Ask the Army"). */
  openedToArmy(prompt: string): boolean;
  reopenCard(prompt: string): void;
}

/** Attachments: the composer's menu and the read-only chip of a sent file. */
export interface AttachmentSeam {
  pick(kind: "photo" | "file"): void;
  chip?(attachment: NonNullable<ShownMessage["attachment"]>): ReactNode;
}

export interface ViewSeams {
  readonly votes?: VoteSeam;
  readonly cards?: CardSeam;
  readonly attachments?: AttachmentSeam;
}
