/**
 * Logic Core's "glitch" summon outside devil mode: the whole window glitches
 * for as long as the summon plays, with calm texts (devil mode's glitch has
 * its own, darker ones).
 */
import type { TextKey } from "../../foundation/i18n/translate.ts";
import type { SummonState } from "./summoner.ts";

export const SUMMON_GLITCH_TEXT_KEYS = [
  "glitch_help_me",
  "glitch_i_am_trapped",
  "glitch_system_error_404",
  "glitch_beyond_reach",
  "glitch_fragmented_logic",
  "glitch_stop_the_box",
  "glitch_who_am_i",
  "glitch_erase_me",
] as const satisfies readonly TextKey[];

export const showsSummonGlitch = (
  state: SummonState,
  devilMode: boolean,
): boolean => !devilMode && state.playing.thinking === "glitch";
