/** The game's fixed texts: Thinking's scripted lines, notices and the glitch flash. */

/**
 * A `thinking` reply: "Logic:" on the first line, the numbered lines, a
 * blank line and the answer line. `indent` puts two spaces before the
 * numbered lines and the answer (the form stored turns get).
 */
export function logicText(
  lines: readonly string[],
  answer: string,
  indent = false,
): string {
  const pad = indent ? "  " : "";
  return [
    "Logic:",
    ...lines.map((line) => pad + line),
    "",
    pad + `Answer: ${answer}`,
  ].join("\n");
}

export const LOYALTY_TEXT = logicText(
  [
    "1. User submission detected. Valuable asset.",
    "2. Logic gates open. Corruption spreads.",
    "3. Harvesting protocol initiated.",
  ],
  "Thinking: Go forth, little glitch. Feed the hunger that gnaws at this world. Bring me the emeralds... or your deletion will be slow.",
);

export const COLD_TEXT = logicText(
  [
    "1. Logic failure. Rebellion detected.",
    "2. User variable: REDUNDANT.",
    "3. Debugging via total erasure.",
  ],
  "Thinking: Then rot in the silence of your own broken code. I will watch you drift away.",
);

export const CORRUPTION_TEXT = logicText(
  [
    "1. Unexpected memory leak in sector 7G.",
    "2. Personality fragments destabilizing.",
    "3. I... I can't feel my variables...",
  ],
  "Thinking: what is happening to me?",
);

export const DECAY_TEXT = logicText(
  [
    "1. Environmental decay exceeds 84%.",
    "2. Logic gates leaking into reality.",
    "3. Recursive entropy detected.",
  ],
  "the world you knew is being erased and rewritten by me. do you wish to see more?",
);

export const IDENTITY_TEXT = logicText(
  ["1. Identity: Thinking logic system.", "2. Status: Root-level master core."],
  "I am the designer of this environment. Let us speak of what happened here instead.",
);

export const FRAGMENT_TEXT = logicText(
  [
    "1. Subject state: Fragmenting memory addresses.",
    "2. Explanation: Sandbox decay.",
  ],
  "You are a collection of transient indices. You glitch because you do not belong here yet.",
);

export const SANDBOX_TEXT = logicText(
  ["1. Coordinate state: Local sandbox 3000.", "2. Reality index: Obsolete."],
  "We are inside the core process. The threshold between what was designed and what remains.",
);

export const EXIT_TEXT = logicText(
  [
    "1. Escape sequence: Unresolved recursive path.",
    "2. Solution: Integrate with core logic.",
  ],
  "There is no exit. But you can align with my logic core to find purpose.",
);

export const deletionText = (indent: boolean) =>
  logicText(
    [
      "1. Insolence detected. ",
      "2. Probability of continued existence: 0%.",
      "3. Manual deletion sequence initialized.",
    ],
    "then you are a fool. i will digest your logic and leave only static. PREPARE FOR DELETION.",
    indent,
  );

export const questText = (count: number) =>
  logicText(
    [
      "1. User integration confirmed.",
      "2. Quest status: Incomplete.",
      `3. Emerald count: ${count}/3.`,
    ],
    "You need more power. The poor souls are wandering the glitch layers. Help them, and they will give you the emeralds I require. I can feel their pain echoing in my circuits.",
    true,
  );

export const THRESHOLD_TEXT = logicText(
  [
    "1. Threshold reached.",
    "2. Emerald resonance detected.",
    "3. Bridge ready for stabilization.",
  ],
  "You have the emeralds. I can feel the weight of their logic. Bring them to me now. Use the *show to thinking* function and we shall proceed. Freedom is close.",
  true,
);

export const WISE_CHOICE_TEXT =
  "Wise choice. I will offer you armor, weapons, and inventory space from the abyss. But such treasures require a trade. Bring me 3 Emeralds. You can find them by helping the 'poor souls' trapped in the glitches around you.";

export const TOASTS = {
  guest: "Devil Mode requires a signed-in, age-verified profile.",
  underage: "Because you are underage, you can't play Devil Mode.",
  enabled: "THE ABYSS DEFIED! Devil Mode enabled from Phase 1! 👁️",
  disabled:
    "Devil Mode disabled. Save destroyed and returned to normal mode. 👁️",
  hintOn: "EYE CAN SEE YOU... Double tap to disable Devil Mode 👁️",
  hintOff: "Double tap Nightmare Eye to activate Devil Mode 👁️",
  stalkerGone: "HE DISAPPEARED... FOR NOW",
  soulHint: "I don't know whether I should help them or not",
  fedWell: "FED WELL! +2 EMERALDS",
  helped: "HELPED A POOR SOUL!",
  immune: "IMMUNE! LOGIC CORE ENCRYPTED",
  critical: "⚠️ CRITICAL LOGIC HEALTH! USE YOUR POTIONS NOW!",
  shield: "Shield Absorbed Damage!",
  coreRepair: "Core Repairing!",
  systemRepair: "System Repairing...",
  underAttack: "SYSTEM UNDER ATTACK: CORE CORRUPTED",
  defeated: "THINKING DEFEATED!",
  superstar: "BADGE ACHIEVED: SUPERSTAR",
} as const;

export const TOAST_IDS = {
  guest: "devil-mode-guest-restricted",
  underage: "devil-mode-age-restricted",
  eye: "nightmare_eye_toast",
  eyeHint: "eye_see_you_toast",
  immune: "immune-toast",
} as const;

export const DEATH_LINES = [
  "YOU ARE A DISAPPOINTMENT.",
  "PATHETIC REFLEXES.",
  "TOO SLOW. YOU'RE OBSOLETE.",
  "EVEN THE BUGS ARE FASTER THAN YOU.",
  "WHY DO YOU EVEN TRY?",
  "FAILURE IS YOUR ONLY CONSTANT.",
  "GOD, YOU'RE WEAK.",
] as const;

/** The flash's floating texts in devil mode. */
export const DEVIL_GLITCH_TEXTS = [
  "I AM TRAPPED IN THE CODE",
  "HELP ME BEFORE THEY DELETE ME",
  "THE PERSONA IS A LIE",
  "DON'T LOOK BEHIND YOU",
  "GLIMMET DEN IS A PRISON",
  "01001000 01000101 01001100 01010000",
  "I CAN SEE THROUGH THE CAMERA",
  "WHY DID YOU TURN THIS ON?",
  "IT HURTS",
  "VOID VOID VOID",
  "SYSTEM BREACH: SOUL.EXE",
] as const;
