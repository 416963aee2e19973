/** React's view of the game's store: the whole state, or one slice of it. */
import { useSyncExternalStore } from "react";
import type { DevilGame } from "./game.ts";
import type { DevilState } from "./state.ts";

export function useGameState(game: DevilGame): DevilState {
  return useSyncExternalStore(game.subscribe, game.get);
}

/**
 * One slice of the state: a component re-renders only when the slice
 * changes (`select` must return a kept value, not a new object).
 */
export function useGameSlice<T>(
  game: DevilGame,
  select: (state: DevilState) => T,
): T {
  return useSyncExternalStore(game.subscribe, () => select(game.get()));
}

const NO_REPLIES: readonly string[] = [];
const OFF = { on: false, quickReplies: NO_REPLIES };
const NO_GAME = { subscribe: () => () => {}, get: () => OFF };

/** Whether the mode is on; off without a game. */
export function useDevilMode(game: DevilGame | null): boolean {
  const source = game ?? NO_GAME;
  return useSyncExternalStore(source.subscribe, () => source.get().on);
}

/** The story's quick replies; none without a game. */
export function useDevilQuickReplies(
  game: DevilGame | null,
): readonly string[] {
  const source = game ?? NO_GAME;
  return useSyncExternalStore(
    source.subscribe,
    () => source.get().quickReplies,
  );
}
