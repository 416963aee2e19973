/**
 * The card catalogue's shapes: the entries a prompt's first word selects, the
 * candidates detection yields for a prompt, and the outcome the panel draws.
 */

/** The key of the card panel: which frame and body a card is drawn with. */
export type CardType =
  | "Calculator"
  | "Time"
  | "Weather"
  | "Maps"
  | "Music"
  | "Movies"
  | "News"
  | "Sports";

/** The panel type shown when a prompt fits several cards equally well. */
export const RESOLVER = "IntentResolver";
export type PanelType = CardType | typeof RESOLVER;

/** What an entry's own look at the whole prompt yields. */
export interface Evaluation {
  readonly confidenceScore: number;
  readonly resolverLabel: string;
}

export interface CardEntry {
  readonly id: string;
  /** Display name. */
  readonly name: string;
  readonly cardType: CardType;
  readonly icon: string;
  /** The keyword shown in help (the first keyword when absent). */
  readonly primaryKeyword?: string;
  /** Shown in help (the first keyword and " prompt" when absent). */
  readonly exampleUsage?: string;
  /** The command words, lower case. */
  readonly keywords: readonly string[];
  /** The entry's look at the whole prompt; null when it has nothing to say. */
  evaluate(prompt: string): Evaluation | null;
}

export type Catalogue = readonly CardEntry[];

/** One entry a prompt's first word selects. */
export interface Candidate {
  readonly id: string;
  readonly name: string;
  readonly displayName: string;
  readonly cardType: CardType;
  readonly resolverLabel: string;
  /** 0..1 */
  readonly confidenceScore: number;
  readonly matchingReason: string;
  /** A category handed to the maps card. */
  readonly targetCategory?: string;
}

export interface DetectionOutcome {
  readonly showResolver: boolean;
  readonly dominantCard: { readonly id: string; readonly name: string } | null;
  readonly options: readonly Candidate[];
}
