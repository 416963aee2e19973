/**
 * The game as the send pipeline sees it: the mode flag, the story hooks,
 * the scripted replies of a turn, the story's start and its channel back.
 */
import type { DevilChannel, DevilGame } from "./game.ts";

export function devilPipelineSeams(game: DevilGame) {
  return {
    devilMode: () => game.get().on,
    storyHooks: async (prompt: string) => game.storyHooks(prompt),
    devilReply: (prompt: string, turn: { stored: boolean }) =>
      game.devilReply(prompt, turn),
    storyStart: () => game.storyStart(),
    connectStory: (channel: DevilChannel) => game.connect(channel),
  };
}
