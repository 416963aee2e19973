/**
 * What the drawn turns may ask of the conversation view. One object for the
 * view's life, so that memoised turns and cards keep their props.
 */
import { createContext, useContext } from "react";
import type { PersonaKey } from "../personas/personaTable.ts";
import type { ActionBarState } from "./actionBarState.ts";
import type { Entrances } from "./entrances.ts";
import type { OpenedParts } from "./openedParts.ts";

export interface TurnActions {
  retry(messageId: string, persona: PersonaKey): void;
  preview(persona: PersonaKey, markdown: string): void;
  openSettings(tab: "general"): void;
  /** Sends a card's prompt to every persona. */
  askArmy(prompt: string): void;
  readonly bar: ActionBarState;
  /** When the card or turn keyed `key` appeared (see entrances.ts). */
  readonly entrances: Entrances;
  /** Long prompts expanded and reasonings shown. */
  readonly opened: OpenedParts;
}

/** A send is running: retry buttons wait, tool cards show themselves busy. */
export const TypingContext = createContext(false);

export const useTyping = (): boolean => useContext(TypingContext);
