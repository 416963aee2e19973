/** The notes of the public profile's lore box: one per page view. */
export interface LoreNote {
  readonly id: string;
  readonly text: string;
}

export const LORE_NOTES: readonly LoreNote[] = [
  {
    id: "guest-world",
    text: "Guests wander the Den freely, but only members leave footprints in the moss.",
  },
  {
    id: "ancient-typo",
    text: "An ancient typo in the code base still lives on. Nobody dares to fix it; it holds up the roof.",
  },
  {
    id: "quorvel-clue",
    text: "Quorvel left a clue somewhere in the Den. It was not in the settings. Probably.",
  },
  {
    id: "escaped-route",
    text: "One companion once escaped through an unused route. It now lives in the 404 page.",
  },
  {
    id: "six-months",
    text: "This feature was promised six months ago. Time moves differently inside the terrarium.",
  },
  {
    id: "bug-report",
    text: "Every bug report is read aloud to the companions. They find them hilarious.",
  },
  {
    id: "not-bugs",
    text: "The glowing specks on your screen are not bugs. Well, they are. Friendly ones.",
  },
  {
    id: "pet-clarification",
    text: "For the record: petting a companion at 3 a.m. does not count as a wake-up. It does.",
  },
  {
    id: "no-context",
    text: "A persona once answered a question nobody asked. It was correct anyway.",
  },
  {
    id: "stage-swarm",
    text: "Ten personas on one stage, one prompt, zero rehearsals.",
  },
  {
    id: "computer-mouse",
    text: "The computer mouse is not a companion species. We checked twice.",
  },
  {
    id: "ant-colony",
    text: "The Den's architecture was reviewed by an ant colony. They approved, with notes.",
  },
  {
    id: "comfort-chaos",
    text: "Chaos Mode is a comfort zone for some. We do not judge.",
  },
  {
    id: "meaning-of-life",
    text: "The meaning of life was computed here once. The result was cached and lost.",
  },
  {
    id: "glitch-hunter",
    text: "Glitch hunters get a badge. Glitch makers get a stern look.",
  },
  {
    id: "everything",
    text: "Delete Everything deletes everything. Except this note. This note is eternal.",
  },
  {
    id: "annual-day",
    text: "Annual Den Day is celebrated whenever somebody remembers it.",
  },
  {
    id: "age-verifier-paradox",
    text: "The age verifier is younger than most of the people it verifies.",
  },
];

export const RARE_NOTE: LoreNote = {
  id: "profile-update-spoiler",
  text: "Spoiler: a profile update is on its way. You did not read this here.",
};

export const RARE_NOTE_CHANCE = 0.000078;

/** One note: the rare one with its tiny chance, else any of the others alike. */
export function pickLoreNote(random: () => number = Math.random): LoreNote {
  if (random() < RARE_NOTE_CHANCE) return RARE_NOTE;
  const index = Math.floor(random() * LORE_NOTES.length);
  return LORE_NOTES[Math.min(index, LORE_NOTES.length - 1)]!;
}
