/**
 * The devil-mode game's state: what one run holds in the window's memory
 * (nothing of it is stored), its starting values, and the quick replies
 * that follow from it.
 */

/** Story steps; the HUD shows "Phase {step + 1}". */
export type StoryStep = 0 | 1 | 2 | 2.5 | 3 | 4 | 5 | 10;

export interface Soul {
  readonly id: string;
  /** Per cent of the window's width and height. */
  readonly x: number;
  readonly y: number;
}

export type ItemKind = "valuable" | "scrap";

export interface Item extends Soul {
  readonly kind: ItemKind;
}

export interface Stalker {
  readonly active: boolean;
  readonly clicks: number;
  readonly required: number;
}

export interface Wares {
  readonly backpack: boolean;
  readonly richNutrients: boolean;
  readonly shadowArmor: boolean;
  readonly glitchBlade: boolean;
  readonly absorption: number;
  readonly regeneration: number;
  readonly absorptionBought: boolean;
  readonly regenerationBought: boolean;
}

/** The pause overlay: a countdown number, or the short "unfreeze" line. */
export type PauseShow = 3 | 2 | 1 | "unfreeze" | null;

export interface DevilState {
  readonly on: boolean;
  readonly step: StoryStep;
  readonly objective: string;
  readonly quickReplies: readonly string[];
  readonly vitality: number;
  readonly emeralds: number;
  readonly inventory: readonly string[];
  readonly souls: readonly Soul[];
  readonly items: readonly Item[];
  readonly soulsHelped: number;
  readonly stalker: Stalker;
  readonly lastStalkerAt: number;
  readonly bossFight: boolean;
  readonly bossHealth: number;
  /** The fight's full health: 100 in the first fight, 1000 in the second. */
  readonly bossMax: number;
  readonly wares: Wares;
  readonly paused: boolean;
  readonly pauseShow: PauseShow;
  readonly glitch: boolean;
  readonly nodeOpen: boolean;
  readonly portalOpen: boolean;
  /** The death line while it shows; the run ends after it. */
  readonly deathLine: string | null;
}

export const MAX_VITALITY = 100;
export const MAX_SOULS = 3;
export const MAX_ITEMS = 5;
export const FIRST_BOSS_HEALTH = 100;
export const SECOND_BOSS_HEALTH = 1000;
export const EMERALD_QUEST = 3;

export const INVENTORY = {
  mark: "Thinking's Mark",
  scrap: "⚙️ Metal Scrap",
  shiny: "💎 Shiny Fragment",
  core: "Thinking's Core",
} as const;

export const OBJECTIVES = {
  talk: "Talk to the AI",
  startChat: "Start a new chat for answers",
  choose: "Choose a question",
  consensus: "Wait for AI consensus...",
  accept: "Accept Thinking?",
  search: "Search for emeralds",
  searchCount: "Search for emeralds (0/3)",
  silence: "Survive the silence",
  returnTo: "Return to Thinking",
  browse: "Browse the node",
  confront: "CONFRONT THINKING",
  defeat: "DEFEAT THINKING",
  defeated: "Thinking Defeated",
} as const;

export const NO_WARES: Wares = {
  backpack: false,
  richNutrients: false,
  shadowArmor: false,
  glitchBlade: false,
  absorption: 0,
  regeneration: 0,
  absorptionBought: false,
  regenerationBought: false,
};

const NO_STALKER: Stalker = { active: false, clicks: 0, required: 0 };

const NONE: readonly string[] = [];

/** The state with the mode off: every switch-off returns here. */
export const INITIAL_STATE: DevilState = {
  on: false,
  step: 0,
  objective: OBJECTIVES.talk,
  quickReplies: NONE,
  vitality: MAX_VITALITY,
  emeralds: 0,
  inventory: [],
  souls: [],
  items: [],
  soulsHelped: 0,
  stalker: NO_STALKER,
  lastStalkerAt: 0,
  bossFight: false,
  bossHealth: FIRST_BOSS_HEALTH,
  bossMax: FIRST_BOSS_HEALTH,
  wares: NO_WARES,
  paused: false,
  pauseShow: null,
  glitch: false,
  nodeOpen: false,
  portalOpen: false,
  deathLine: null,
};

/** A new run, from Phase 1. */
export const STARTED_STATE: DevilState = {
  ...INITIAL_STATE,
  on: true,
  objective: OBJECTIVES.startChat,
};

export const STEP_ONE_REPLIES = [
  "Who is that guy?",
  "What happened here?",
  "Why am I glitchy?",
  "Where are we?",
  "How do I escape?",
] as const;
export const ACCEPT_REPLIES = [
  "Ok",
  "No thanks, I can control things on my own",
] as const;
export const SHOW_TO_THINKING = "*show to thinking*";
export const ENTER_NODE = "Enter Node";
const NODE_REPLIES = [SHOW_TO_THINKING, ENTER_NODE] as const;
const NODE_OBJECTIVES: readonly string[] = [
  OBJECTIVES.returnTo,
  OBJECTIVES.search,
  OBJECTIVES.browse,
];

/**
 * The quick replies the state asks for; where it asks for none in
 * particular (steps 2 and 2.5, and the rest) the current ones stay.
 */
export function quickRepliesFor(state: DevilState): readonly string[] {
  if (!state.on) return NONE;
  if (state.step === 1) return STEP_ONE_REPLIES;
  if (state.objective === OBJECTIVES.accept) return ACCEPT_REPLIES;
  if (NODE_OBJECTIVES.includes(state.objective)) return NODE_REPLIES;
  return state.quickReplies;
}

export const phaseOf = (step: StoryStep) => step + 1;

export const potionsLeft = (wares: Wares) =>
  wares.absorption + wares.regeneration;

export const allWaresBought = (w: Wares) =>
  w.backpack &&
  w.richNutrients &&
  w.shadowArmor &&
  w.glitchBlade &&
  w.absorptionBought &&
  w.regenerationBought;

export const clampVitality = (value: number) =>
  Math.max(0, Math.min(MAX_VITALITY, value));
