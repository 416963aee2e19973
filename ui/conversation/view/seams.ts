/**
 * Places where later features plug into the view. Each is optional: without
 * it the view draws its frame and does nothing more.
 */
import type { ReactNode } from "react";
import type { AttachmentSlot } from "../attachments/attachmentChoice.ts";
import type { ShownAttachment, ShownMessage } from "./viewTypes.ts";

export type { AttachmentSlot };

export { SMART_CARD_CONTENT } from "../store/types.ts";

export type Vote = "good" | "bad";

/** Where a voted reply is shown. */
export interface VoteContext {
  /** The open conversation; null in temporary mode. */
  readonly chatId: string | null;
  /** The nearest prompt before the reply in the displayed list, or null. */
  readonly prompt: string | null;
}

/** Reply votes and their reasons. */
export interface VoteSeam {
  voteOf(message: ShownMessage): Vote | null;
  cast(message: ShownMessage, vote: Vote, context: VoteContext): void;
  /** The reasons box under a reply voted bad. */
  reasons?(message: ShownMessage, context: VoteContext): ReactNode;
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
  /** A prompt sent past its card: its turn shows the replies. */
  openToPersonas?(prompt: string): void;
}

/** An attachment as its chip shows it: pending in the composer or stored with a prompt. */
export interface ChipAttachment extends ShownAttachment {
  readonly processing?: boolean | undefined;
}

/** Attachments: the composer's pickers and menu, and the chip of a file. */
export interface AttachmentSeam {
  /** The hidden file pickers; a chosen file becomes the slot's pending attachment. */
  pickers(slot: AttachmentSlot): ReactNode;
  /** Opens the picker of a menu entry. */
  pick(kind: "photo" | "file"): void;
  /** The chip; with `onRemove` it carries the cross that drops it. */
  chip?(attachment: ChipAttachment, onRemove?: () => void): ReactNode;
}

export interface ViewSeams {
  readonly votes?: VoteSeam;
  readonly cards?: CardSeam;
  readonly attachments?: AttachmentSeam;
}
