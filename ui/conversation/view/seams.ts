/**
 * Places where later features plug into the view. Each is optional: without
 * it the view draws its frame and does nothing more.
 */
import type { ReactNode } from "react";
import type { ShownMessage } from "./viewTypes.ts";

export { SMART_CARD_CONTENT } from "../store/types.ts";

export type Vote = "good" | "bad";

/** Reply votes and their reasons. */
export interface VoteSeam {
  voteOf(message: ShownMessage): Vote | null;
  cast(message: ShownMessage, vote: Vote): void;
  /** The reasons box under a reply voted bad. */
  reasons?(message: ShownMessage): ReactNode;
}

/** One turn of replies as the card seam sees it. */
export interface CardTurn {
  /** The turn's position among the conversation's groups. */
  readonly index: number;
  /** The prompt the replies answer. */
  readonly prompt: string;
  readonly messages: readonly ShownMessage[];
}

export interface CardActions {
  /** Sends the prompt to every persona ("Ask the Army"). */
  askArmy(prompt: string): void;
  /** A send is running, so a new one would not start. */
  readonly busy: boolean;
}

/** Tool cards drawn in place of a turn's replies. */
export interface CardSeam {
  /** The card panel for a turn, or null when no card answers its prompt. */
  cardFor(turn: CardTurn, actions: CardActions): ReactNode | null;
  /** The turn shows its replies under "Open Smart Card" rather than its card. */
  openedToArmy(turn: CardTurn): boolean;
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
