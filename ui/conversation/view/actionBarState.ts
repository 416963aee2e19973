/**
 * Which reply shows its action bar: the hovered one, the pressed one and the
 * one holding keyboard focus. Kept outside React so that a hover redraws
 * only the cards whose bar appears or goes.
 */
import { useCallback, useSyncExternalStore } from "react";

type Slot = "hovered" | "pressed" | "focused";

export interface ActionBarState {
  /** The card `id` gained (`inside`) or lost the slot. */
  enter(slot: Slot, id: string, inside: boolean): void;
  /** Nothing is pressed any more (a press outside every card). */
  release(): void;
  shown(id: string): boolean;
  subscribe(listener: () => void): () => void;
}

export function createActionBarState(): ActionBarState {
  const held: Record<Slot, string | null> = {
    hovered: null,
    pressed: null,
    focused: null,
  };
  const listeners = new Set<() => void>();
  const change = (slot: Slot, id: string | null) => {
    if (held[slot] === id) return;
    held[slot] = id;
    listeners.forEach((listener) => listener());
  };
  return {
    enter(slot, id, inside) {
      if (inside) change(slot, id);
      else if (held[slot] === id) change(slot, null);
    },
    release: () => change("pressed", null),
    shown: (id) =>
      held.hovered === id || held.pressed === id || held.focused === id,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Whether card `id` shows its bar; redraws the caller only when that flips. */
export function useActionsShown(state: ActionBarState, id: string): boolean {
  const shown = useCallback(() => state.shown(id), [state, id]);
  return useSyncExternalStore(state.subscribe, shown);
}
