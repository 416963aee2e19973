/**
 * Summon animations: the named animations of each persona's icon, the stored
 * choice per persona ("random" draws afresh on every summon), and how long
 * one plays.
 */
import {
  ACCOUNT_KEYS,
  readKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import type { SafeStorage } from "../../foundation/storage/safeStorage.ts";
import { safeStorage } from "../../foundation/storage/safeStorage.ts";
import { PERSONA_KEYS, type PersonaKey } from "./personaTable.ts";

export interface SummonAnimation {
  readonly id: string;
  readonly label: string;
}

export const RANDOM_MIX = "random";
export const RANDOM_MIX_LABEL = "Random Mix";

const list = (...pairs: [string, string][]): readonly SummonAnimation[] =>
  pairs.map(([id, label]) => ({ id, label }));

export const SUMMON_ANIMATIONS: Readonly<
  Record<PersonaKey, readonly SummonAnimation[]>
> = {
  flash: list(
    ["travel", "Classic Travel"],
    ["slip", "Slippery Slip"],
    ["bounce", "Big Bounce"],
    ["zoom", "Fast Zoom"],
    ["spin", "Mega Spin"],
    ["shake", "Jitter Shake"],
    ["ninja", "Ninja Stealth"],
  ),
  pro: list(
    ["pulse", "Deep Pulse"],
    ["sparkle", "Diamond Glow"],
    ["spin", "Tech Rotate"],
    ["float", "Floaty Drift"],
  ),
  thinking: list(
    ["logic", "System Logic"],
    ["scan", "Wave Scan"],
    ["expand", "Logic Burst"],
    ["glitch", "Nano Glitch"],
  ),
  chatgpt: list(
    ["flicker", "Data Flicker"],
    ["teleport", "Quantum Jump"],
    ["fade", "Spectral Fade"],
    ["float", "Ghostly Float"],
    ["ether", "Ether Drift"],
  ),
  deepseek: list(
    ["grid", "Neural Grid"],
    ["flow", "Data Flow"],
    ["spin", "Clockwork"],
    ["blueprint", "Blueprints"],
  ),
  claude: list(
    ["ink", "Ink Flow"],
    ["quill", "Master Quill"],
    ["lens", "Focus Lens"],
    ["scroll", "Ancient Scroll"],
  ),
  llama: list(
    ["stampede", "Stampede"],
    ["wave", "Neural Wave"],
    ["glitch", "System Glitch"],
    ["pulse", "Atomic Pulse"],
  ),
  copilot: list(
    ["orbit", "Neural Orbit"],
    ["guide", "Laser Guide"],
    ["dock", "Quick Dock"],
    ["sync", "Data Sync"],
  ),
  grok: list(
    ["razor", "Razor Edge"],
    ["edge", "Sharp Logic"],
    ["noise", "Static Noise"],
    ["void", "The Void"],
  ),
  random: list(
    ["dice", "Dice Roll"],
    ["whirl", "Whirlwind"],
    ["entropy", "Absolute Entropy"],
    ["glitch", "Glitch Out"],
  ),
};

/** The order of the persona blocks on the appearance settings page. */
export const APPEARANCE_ORDER: readonly PersonaKey[] = [
  "flash",
  "pro",
  "thinking",
  "chatgpt",
  "deepseek",
  "claude",
  "llama",
  "copilot",
  "grok",
  "random",
];

/** Language-table entry of a label: "Classic Travel" → "anim_classic_travel". */
export const animationTextKey = (label: string): string =>
  "anim_" + label.toLowerCase().replace(/ /g, "_");

export type AnimationPreferences = Readonly<Record<PersonaKey, string>>;

/**
 * Reads the ten preferences and writes each back, so that after the first
 * start every key exists (absent ones as "random").
 */
export function loadAnimationPreferences(
  storage: SafeStorage = safeStorage,
): AnimationPreferences {
  const entries = PERSONA_KEYS.map((key) => {
    const storageKey = ACCOUNT_KEYS.preferredAnimation(key);
    const value = readKey(storageKey, storage);
    writeKey(storageKey, value, storage);
    return [key, value] as const;
  });
  return Object.fromEntries(entries) as Record<PersonaKey, string>;
}

export function storeAnimationPreference(
  persona: PersonaKey,
  animation: string,
  storage: SafeStorage = safeStorage,
): void {
  writeKey(ACCOUNT_KEYS.preferredAnimation(persona), animation, storage);
}

/**
 * The animation a summon plays. `draw` gives uniform numbers in [0, 1):
 * one picks the animation when the preference is "random", and for
 * `thinking` in devil mode a further draw above 0.4 turns it into `glitch`.
 */
export function chooseAnimation(
  persona: PersonaKey,
  preference: string,
  devilMode: boolean,
  draw: () => number = Math.random,
): string {
  if (preference !== RANDOM_MIX) return preference;
  const options = SUMMON_ANIMATIONS[persona];
  const index = Math.min(
    options.length - 1,
    Math.floor(draw() * options.length),
  );
  const picked = options[index]!.id;
  if (persona === "thinking" && devilMode && draw() > 0.4) return "glitch";
  return picked;
}

export function animationDurationMs(
  persona: PersonaKey,
  animation: string,
  devilMode: boolean,
): number {
  if (persona !== "thinking") return 2_700;
  return animation === "glitch" && devilMode ? 10_000 : 2_000;
}
