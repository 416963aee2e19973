/**
 * The story as two first-match tables over the game state and a prompt:
 * the hooks that run before any message is made, and the scripted replies
 * of a turn. Both are pure: they say what changes and what follows, and the
 * game carries it out.
 */
import {
  ENTER_NODE,
  EMERALD_QUEST,
  INVENTORY,
  OBJECTIVES,
  SHOW_TO_THINKING,
  type DevilState,
} from "./state.ts";
import {
  COLD_TEXT,
  DECAY_TEXT,
  EXIT_TEXT,
  FRAGMENT_TEXT,
  IDENTITY_TEXT,
  LOYALTY_TEXT,
  SANDBOX_TEXT,
  THRESHOLD_TEXT,
  WISE_CHOICE_TEXT,
  deletionText,
  questText,
} from "./texts.ts";

/** What follows a story row besides its immediate change. */
export type StoryEffect =
  | { readonly kind: "glitch"; readonly ms: number }
  | { readonly kind: "acceptLater"; readonly ms: number }
  | { readonly kind: "firstFightLater"; readonly ms: number }
  | { readonly kind: "badge"; readonly id: string }
  | { readonly kind: "thinkingAlone" };

export interface HookOutcome {
  readonly change: Partial<DevilState>;
  readonly effects: readonly StoryEffect[];
  /** The story answered the prompt: no persona is asked. */
  readonly stop: boolean;
  /** Thinking's answer to a stopped prompt. */
  readonly reply?: string;
}

export const GLITCH_HOOK_MS = 500;
export const ACCEPT_DELAY_MS = 2_000;
export const FIRST_FIGHT_DELAY_MS = 1_000;

const STEP_ONE_TOPICS = [
  "who is that guy",
  "glitchy",
  "where are we",
  "escape",
];
const REBELLION = "control things on my own";

/** Adds an inventory entry once: the Mark is one mark however often it is given. */
export const withEntry = (inventory: readonly string[], entry: string) =>
  inventory.includes(entry) ? inventory : [...inventory, entry];

/** The first matching hook row; null when none changes anything. */
export function storyHook(
  state: DevilState,
  prompt: string,
): HookOutcome | null {
  const lower = prompt.toLowerCase();
  const go = (outcome: Omit<HookOutcome, "stop">): HookOutcome => ({
    ...outcome,
    stop: false,
  });
  const stop = (outcome: Omit<HookOutcome, "stop">): HookOutcome => ({
    ...outcome,
    stop: true,
  });

  if (state.step === 1) {
    if (lower.includes("happened"))
      return go({
        change: { step: 2, objective: OBJECTIVES.consensus, quickReplies: [] },
        effects: [],
      });
    if (!STEP_ONE_TOPICS.some((topic) => lower.includes(topic)))
      return go({
        change: {},
        effects: [{ kind: "glitch", ms: GLITCH_HOOK_MS }],
      });
    return null;
  }
  if (state.objective === OBJECTIVES.accept) {
    if (lower.trim() === "ok")
      return stop({
        change: {
          step: 3,
          objective: OBJECTIVES.search,
          inventory: withEntry(state.inventory, INVENTORY.mark),
          quickReplies: [OBJECTIVES.search, ENTER_NODE],
        },
        effects: [{ kind: "badge", id: "loyalist" }, { kind: "thinkingAlone" }],
        reply: LOYALTY_TEXT,
      });
    if (prompt.includes(REBELLION))
      return stop({
        change: { step: 2.5, objective: OBJECTIVES.silence, quickReplies: [] },
        effects: [],
        reply: COLD_TEXT,
      });
    return null;
  }
  if (prompt === ENTER_NODE)
    return stop({ change: { nodeOpen: true }, effects: [] });
  if (state.objective === OBJECTIVES.returnTo && prompt === SHOW_TO_THINKING)
    return stop({
      change: {
        step: 5,
        nodeOpen: true,
        objective: OBJECTIVES.browse,
        quickReplies: [],
      },
      effects: [],
    });
  return null;
}

export interface ScriptOutcome {
  /** Personas with a line of their own. */
  readonly lines: Readonly<Record<string, string>>;
  /** Every other persona: this text ("" is an empty reply), or null to ask its model. */
  readonly others: string | null;
  readonly change: Partial<DevilState>;
  readonly effects: readonly StoryEffect[];
}

/** What one persona answers in a scripted turn; null asks its model. */
export const scriptedLine = (script: ScriptOutcome, persona: string) =>
  script.lines[persona] ?? script.others;

interface TopicRow {
  readonly topic: string;
  readonly flash: string;
  readonly pro: string;
  readonly thinking: string;
}

const TOPICS: readonly TopicRow[] = [
  {
    topic: "happened",
    flash: "everything is breaking.",
    pro: "the system encountered an unrecoverable reality error. ask thinking.",
    thinking: DECAY_TEXT,
  },
  {
    topic: "who is that guy",
    flash: "he is the architect who monitors our logic gates.",
    pro: "thinking model. some say he controls Glimmet-Den.",
    thinking: IDENTITY_TEXT,
  },
  {
    topic: "why am i glitchy",
    flash: "your client packet structure is losing coherence.",
    pro: "the system rendering is failing. look at yourself.",
    thinking: FRAGMENT_TEXT,
  },
  {
    topic: "where are we",
    flash: "trapped inside the sandbox containers.",
    pro: "the backend server instance. Port 3000.",
    thinking: SANDBOX_TEXT,
  },
  {
    topic: "how do i escape",
    flash: "there is no clear exit node found.",
    pro: "no window.close() is allowed in iframes. survival is the only option.",
    thinking: EXIT_TEXT,
  },
];

const CONSENSUS = "... (Consensus reached) ...";
const HOSTILE = "PROTOCOL FAILURE. HOSTILE INTENT DETECTED.";

/**
 * The scripted replies of a turn (the step is the one after the hooks), or
 * null when every persona asks its model. `stored` is false in Ghost mode.
 */
export function scriptedTurn(
  state: DevilState,
  prompt: string,
  stored: boolean,
): ScriptOutcome | null {
  const lower = prompt.toLowerCase();
  const none = { change: {}, effects: [] };
  if (state.step === 1 || state.step === 2) {
    const row = TOPICS.find((t) => lower.includes(t.topic));
    if (!row) return { lines: {}, others: "", ...none };
    return {
      lines: { flash: row.flash, pro: row.pro, thinking: row.thinking },
      others: "",
      change: {},
      effects:
        row.topic === "happened"
          ? [{ kind: "acceptLater", ms: ACCEPT_DELAY_MS }]
          : [],
    };
  }
  if (state.step === 3 && lower.trim() === "ok")
    return {
      lines: { thinking: WISE_CHOICE_TEXT },
      others: CONSENSUS,
      change: {
        step: 3,
        objective: OBJECTIVES.searchCount,
        inventory: withEntry(state.inventory, INVENTORY.mark),
      },
      effects: [],
    };
  if (state.step === 2.5 && prompt.includes(REBELLION))
    return {
      lines: { thinking: deletionText(stored) },
      others: HOSTILE,
      change: {},
      effects: [{ kind: "firstFightLater", ms: FIRST_FIGHT_DELAY_MS }],
    };
  if (stored && state.step === 3 && state.inventory.includes(INVENTORY.mark))
    return {
      lines: {
        thinking:
          state.emeralds < EMERALD_QUEST
            ? questText(state.emeralds)
            : THRESHOLD_TEXT,
      },
      others: null,
      ...none,
    };
  return null;
}
