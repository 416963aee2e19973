/**
 * The reply style record of each persona (length, emoji use, tone and the
 * account's badges), the default map, and the changes made to it: editing
 * one field, loading the stored map, copying in the badge list.
 */
import { PERSONA_KEYS, type PersonaKey } from "../personas/personaTable.ts";

export const RESPONSE_LENGTHS = ["short", "medium", "long"] as const;
export const EMOJI_USAGES = ["none", "some", "heavy"] as const;
export const TONES = ["professional", "quirky", "stoic", "aggressive"] as const;
export type ResponseLength = (typeof RESPONSE_LENGTHS)[number];
export type EmojiUsage = (typeof EMOJI_USAGES)[number];
export type Tone = (typeof TONES)[number];

export interface PersonaSettingsRecord {
  readonly responseLength?: ResponseLength;
  readonly emojiUsage?: EmojiUsage;
  readonly tone?: Tone;
  readonly unlockedBadges?: readonly string[];
}

export type PersonaSettingsMap = Readonly<
  Partial<Record<PersonaKey, PersonaSettingsRecord>>
>;

/** What one turn's system instruction is built from. */
export interface TurnSettings extends PersonaSettingsRecord {
  readonly scaryMode?: boolean;
  readonly requestId?: string;
  readonly searchEnabled?: boolean;
  readonly userLocation?: UserLocation | null;
}

export interface UserLocation {
  readonly lat: number;
  readonly lng: number;
}

/** The values a field takes when a record lacks it. */
export const FIELD_DEFAULTS = {
  responseLength: "medium",
  emojiUsage: "some",
  tone: "professional",
} as const satisfies Required<
  Pick<PersonaSettingsRecord, "responseLength" | "emojiUsage" | "tone">
>;

const record = (
  responseLength: ResponseLength,
  emojiUsage: EmojiUsage,
  tone: Tone,
): PersonaSettingsRecord => ({ responseLength, emojiUsage, tone });

export const DEFAULT_PERSONA_SETTINGS: Readonly<
  Record<PersonaKey, PersonaSettingsRecord>
> = {
  flash: record("short", "heavy", "quirky"),
  pro: record("long", "some", "professional"),
  thinking: record("medium", "none", "stoic"),
  chatgpt: record("medium", "some", "professional"),
  copilot: record("medium", "some", "professional"),
  deepseek: record("short", "none", "stoic"),
  claude: record("long", "some", "professional"),
  llama: record("medium", "some", "professional"),
  grok: record("medium", "some", "professional"),
  random: record("short", "heavy", "aggressive"),
};

/** The settings a turn uses: the persona's record, else its default, plus the turn's flags. */
export function turnSettings(
  map: PersonaSettingsMap,
  persona: PersonaKey,
  turn: { scaryMode: boolean; requestId: string },
): TurnSettings {
  const base =
    map[persona] ?? DEFAULT_PERSONA_SETTINGS[persona] ?? FIELD_DEFAULTS;
  return { ...base, scaryMode: turn.scaryMode, requestId: turn.requestId };
}

export type EditableField = keyof typeof FIELD_DEFAULTS;

/** The value the editor highlights: the record's, or the field default. */
export function shownValue(
  map: PersonaSettingsMap,
  persona: PersonaKey,
  field: EditableField,
): string {
  return map[persona]?.[field] ?? FIELD_DEFAULTS[field];
}

/** One field of one persona changed; a persona without a record starts from medium/some/professional. */
export function withField<F extends EditableField>(
  map: PersonaSettingsMap,
  persona: PersonaKey,
  field: F,
  value: NonNullable<PersonaSettingsRecord[F]>,
): PersonaSettingsMap {
  const current = map[persona] ?? FIELD_DEFAULTS;
  return { ...map, [persona]: { ...current, [field]: value } };
}

const isOneOf = <T extends string>(
  values: readonly T[],
  value: unknown,
): value is T => typeof value === "string" && values.includes(value as T);

/** A stored record with unknown fields and unacceptable values left out. */
function readRecord(value: unknown): PersonaSettingsRecord | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value))
    return undefined;
  const stored = value as Record<string, unknown>;
  const out: {
    responseLength?: ResponseLength;
    emojiUsage?: EmojiUsage;
    tone?: Tone;
    unlockedBadges?: string[];
  } = {};
  if (isOneOf(RESPONSE_LENGTHS, stored.responseLength))
    out.responseLength = stored.responseLength;
  if (isOneOf(EMOJI_USAGES, stored.emojiUsage))
    out.emojiUsage = stored.emojiUsage;
  if (isOneOf(TONES, stored.tone)) out.tone = stored.tone;
  if (
    Array.isArray(stored.unlockedBadges) &&
    stored.unlockedBadges.every((id) => typeof id === "string")
  )
    out.unlockedBadges = stored.unlockedBadges as string[];
  return out;
}

/**
 * The map after the account record delivered its `personaSettings`: the
 * defaults overlaid with each stored record whole. An unsaved local edit
 * wins over the delivered (older) state.
 */
export function applyDeliveredSettings(
  current: PersonaSettingsMap,
  delivered: unknown,
  locallyEdited: boolean,
): PersonaSettingsMap {
  if (locallyEdited || delivered === undefined || delivered === null)
    return current;
  if (typeof delivered !== "object" || Array.isArray(delivered)) return current;
  const merged: Partial<Record<PersonaKey, PersonaSettingsRecord>> = {
    ...DEFAULT_PERSONA_SETTINGS,
  };
  for (const key of PERSONA_KEYS) {
    const stored = readRecord((delivered as Record<string, unknown>)[key]);
    if (stored) merged[key] = stored;
  }
  return merged;
}

/** Every persona record gets the account's badge list. */
export function withBadges(
  map: PersonaSettingsMap,
  badges: readonly string[],
): PersonaSettingsMap {
  const out: Partial<Record<PersonaKey, PersonaSettingsRecord>> = {};
  for (const [key, value] of Object.entries(map) as [
    PersonaKey,
    PersonaSettingsRecord,
  ][])
    out[key] = { ...value, unlockedBadges: [...badges] };
  return out;
}
