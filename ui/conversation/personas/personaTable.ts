/**
 * The ten personas: their fixed order, display names, model labels, icons
 * and colours. Which model actually answers is decided by the routing
 * module; `realName` is display text only.
 */
import {
  PERSONA_KEYS,
  type PersonaKey,
} from "../../foundation/storage/localKeys.ts";

export { PERSONA_KEYS, type PersonaKey };

/** The order used wherever personas are listed or asked. */
export const PERSONA_ORDER: readonly PersonaKey[] = PERSONA_KEYS;

export interface Persona {
  readonly key: PersonaKey;
  readonly name: string;
  readonly realName: string;
  /** Pictogram of the icon tile. */
  readonly icon: string;
  /** Classes for the badge and icon tile: text, background and border colour. */
  readonly color: string;
  /** Border colour of the persona's reply card. */
  readonly accent: string;
  /** Fill of the selected button in the single-persona selector row. */
  readonly highlight: readonly [number, number, number];
}

const persona = (
  key: PersonaKey,
  name: string,
  realName: string,
  icon: string,
  color: string,
  accent: string,
  highlight: readonly [number, number, number],
): Persona => ({ key, name, realName, icon, color, accent, highlight });

export const PERSONAS: Readonly<Record<PersonaKey, Persona>> = {
  flash: persona(
    "flash",
    "Flash",
    "gemini-3.5-flash",
    "⚡",
    "text-yellow-700 bg-yellow-100 border-yellow-300 dark:text-yellow-300 dark:bg-yellow-950 dark:border-yellow-700",
    "#FFD21E",
    [251, 191, 36],
  ),
  pro: persona(
    "pro",
    "Pro",
    "gemini-3.1-pro-preview",
    "🧠",
    "text-violet-700 bg-violet-100 border-violet-300 dark:text-violet-300 dark:bg-violet-950 dark:border-violet-700",
    "#8B5CF6",
    [139, 92, 246],
  ),
  thinking: persona(
    "thinking",
    "Thinking",
    "gemini-3.1-pro-preview",
    "🤔",
    "text-emerald-700 bg-emerald-100 border-emerald-300 dark:text-emerald-300 dark:bg-emerald-950 dark:border-emerald-700",
    "#10B981",
    [16, 185, 129],
  ),
  chatgpt: persona(
    "chatgpt",
    "Neural Ghost",
    "gpt-4o-latest",
    "👻",
    "text-teal-700 bg-teal-100 border-teal-300 dark:text-teal-300 dark:bg-teal-950 dark:border-teal-700",
    "#10A37F",
    [16, 163, 127],
  ),
  copilot: persona(
    "copilot",
    "The Partner",
    "gpt-4o-mini",
    "✈️",
    "text-blue-700 bg-blue-100 border-blue-300 dark:text-blue-300 dark:bg-blue-950 dark:border-blue-700",
    "#2563EB",
    [59, 130, 246],
  ),
  deepseek: persona(
    "deepseek",
    "DeepSeek",
    "deepseek-chat-v3",
    "🐳",
    "text-sky-700 bg-sky-100 border-sky-300 dark:text-sky-300 dark:bg-sky-950 dark:border-sky-700",
    "#38BDF8",
    [56, 189, 248],
  ),
  claude: persona(
    "claude",
    "Claude",
    "claude-3-7-sonnet",
    "🎩",
    "text-amber-800 bg-amber-100 border-amber-400 dark:text-amber-300 dark:bg-amber-950 dark:border-amber-700",
    "#D97706",
    [217, 119, 6],
  ),
  llama: persona(
    "llama",
    "Llama",
    "llama-4-8b",
    "🦙",
    "text-blue-800 bg-blue-100 border-blue-400 dark:text-blue-300 dark:bg-blue-950 dark:border-blue-800",
    "#1D4ED8",
    [29, 78, 216],
  ),
  grok: persona(
    "grok",
    "Grok",
    "grok-3",
    "🚀",
    "text-slate-900 bg-slate-200 border-slate-900 dark:text-slate-100 dark:bg-slate-900 dark:border-slate-100",
    "#000000",
    [0, 0, 0],
  ),
  random: persona(
    "random",
    "Chaos",
    "Developed by Quorvel",
    "🎲",
    "text-amber-700 bg-amber-50 border-amber-200 dark:text-amber-200 dark:bg-amber-950 dark:border-amber-600",
    "#FCD34D",
    [245, 158, 11],
  ),
};

export function isPersonaKey(value: unknown): value is PersonaKey {
  return (
    typeof value === "string" &&
    (PERSONA_KEYS as readonly string[]).includes(value)
  );
}

/** The table entry, or undefined for a key that is not one of the ten (such a reply has no card). */
export function personaOf(key: unknown): Persona | undefined {
  return isPersonaKey(key) ? PERSONAS[key] : undefined;
}

/** The title of a persona's block in the persona settings editor. */
export function editorTitle(key: PersonaKey): string {
  if (key === "chatgpt") return "ChatGPT";
  if (key === "copilot") return "GPT Mini";
  return PERSONAS[key].name;
}

export const highlightColor = (key: PersonaKey): string =>
  `rgb(${PERSONAS[key].highlight.join(", ")})`;
