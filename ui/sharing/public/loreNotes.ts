/** The notes of the public profile's lore box: one per page view. */
import type { TextKey } from "../../foundation/i18n/translate.ts";

export interface LoreNote {
  readonly id: string;
  /** The note's table key. */
  readonly text: TextKey;
}

export const LORE_NOTES: readonly LoreNote[] = [
  {
    id: "guest-world",
    text: "public_lore_guest_world",
  },
  {
    id: "ancient-typo",
    text: "public_lore_ancient_typo",
  },
  {
    id: "quorvel-clue",
    text: "public_lore_quorvel_clue",
  },
  {
    id: "escaped-route",
    text: "public_lore_escaped_route",
  },
  {
    id: "six-months",
    text: "public_lore_six_months",
  },
  {
    id: "bug-report",
    text: "public_lore_bug_report",
  },
  {
    id: "not-bugs",
    text: "public_lore_not_bugs",
  },
  {
    id: "pet-clarification",
    text: "public_lore_pet_clarification",
  },
  {
    id: "no-context",
    text: "public_lore_no_context",
  },
  {
    id: "stage-swarm",
    text: "public_lore_stage_swarm",
  },
  {
    id: "computer-mouse",
    text: "public_lore_computer_mouse",
  },
  {
    id: "ant-colony",
    text: "public_lore_ant_colony",
  },
  {
    id: "comfort-chaos",
    text: "public_lore_comfort_chaos",
  },
  {
    id: "meaning-of-life",
    text: "public_lore_meaning_of_life",
  },
  {
    id: "glitch-hunter",
    text: "public_lore_glitch_hunter",
  },
  {
    id: "everything",
    text: "public_lore_everything",
  },
  {
    id: "annual-day",
    text: "public_lore_annual_day",
  },
  {
    id: "age-verifier-paradox",
    text: "public_lore_age_verifier_paradox",
  },
];

export const RARE_NOTE: LoreNote = {
  id: "profile-update-spoiler",
  text: "public_lore_profile_update_spoiler",
};

export const RARE_NOTE_CHANCE = 0.000078;

/** One note: the rare one with its tiny chance, else any of the others alike. */
export function pickLoreNote(random: () => number = Math.random): LoreNote {
  if (random() < RARE_NOTE_CHANCE) return RARE_NOTE;
  const index = Math.floor(random() * LORE_NOTES.length);
  return LORE_NOTES[Math.min(index, LORE_NOTES.length - 1)]!;
}
