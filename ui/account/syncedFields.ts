/**
 * The seven account fields that follow local changes to the cloud through
 * the debounced sync, their defaults, and how they are read from a stored
 * document.
 */
import {
  DEFAULT_PERSONA_SETTINGS,
  applyDeliveredSettings,
  type PersonaSettingsMap,
} from "../conversation/prompt/personaSettings.ts";

export interface SyncedFields {
  readonly personaSettings: PersonaSettingsMap;
  readonly badges: readonly string[];
  readonly visitLog: readonly string[];
  readonly wakeUpPetCount: number;
  readonly angerScore: number;
  readonly isRevoltActive: boolean;
  readonly showRevoltAlert: boolean;
}

export const SYNCED_FIELD_NAMES = [
  "personaSettings",
  "badges",
  "visitLog",
  "wakeUpPetCount",
  "angerScore",
  "isRevoltActive",
  "showRevoltAlert",
] as const satisfies readonly (keyof SyncedFields)[];

export const DEFAULT_SYNCED_FIELDS: SyncedFields = {
  personaSettings: DEFAULT_PERSONA_SETTINGS,
  badges: [],
  visitLog: [],
  wakeUpPetCount: 0,
  angerScore: 0,
  isRevoltActive: false,
  showRevoltAlert: false,
};

/** The text the debounce compares: the seven fields in a fixed order. */
export function syncedText(fields: SyncedFields): string {
  return JSON.stringify(
    Object.fromEntries(SYNCED_FIELD_NAMES.map((name) => [name, fields[name]])),
  );
}

export const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === "string");

const isCount = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

/** The stored values, absent ones as their defaults: the debounce baseline. */
export function storedSyncedFields(
  data: Readonly<Record<string, unknown>>,
): SyncedFields {
  return {
    personaSettings: applyDeliveredSettings(
      DEFAULT_PERSONA_SETTINGS,
      data["personaSettings"],
      false,
    ),
    badges: isStringList(data["badges"]) ? data["badges"] : [],
    visitLog: isStringList(data["visitLog"]) ? data["visitLog"] : [],
    wakeUpPetCount: isCount(data["wakeUpPetCount"])
      ? data["wakeUpPetCount"]
      : 0,
    angerScore: isCount(data["angerScore"]) ? data["angerScore"] : 0,
    isRevoltActive: data["isRevoltActive"] === true,
    showRevoltAlert: data["showRevoltAlert"] === true,
  };
}

/**
 * The local fields after a snapshot: persona settings unless a local edit
 * waits to be written; badges when stored (a pending badge reset takes only
 * exactly ["welcome"]); the rest when present and different.
 */
export function fieldsAfterSnapshot(
  local: SyncedFields,
  data: Readonly<Record<string, unknown>>,
  options: { personaEditWaiting: boolean; badgeResetPending: boolean },
): SyncedFields {
  const stored = storedSyncedFields(data);
  const next: { -readonly [K in keyof SyncedFields]: SyncedFields[K] } = {
    ...local,
  };
  if (data["personaSettings"] !== undefined && !options.personaEditWaiting) {
    next.personaSettings = stored.personaSettings;
  }
  const badges = data["badges"];
  if (isStringList(badges)) {
    const acceptable =
      !options.badgeResetPending ||
      (badges.length === 1 && badges[0] === "welcome");
    if (acceptable) next.badges = badges;
  }
  if (isStringList(data["visitLog"])) next.visitLog = stored.visitLog;
  if (isCount(data["wakeUpPetCount"]))
    next.wakeUpPetCount = stored.wakeUpPetCount;
  if (isCount(data["angerScore"])) next.angerScore = stored.angerScore;
  if (typeof data["isRevoltActive"] === "boolean")
    next.isRevoltActive = stored.isRevoltActive;
  if (typeof data["showRevoltAlert"] === "boolean")
    next.showRevoltAlert = stored.showRevoltAlert;
  return syncedText(next) === syncedText(local) ? local : next;
}

/** Today's date (UTC) added to the visit log when missing; the last 100 kept. */
export function withVisit(
  log: readonly string[],
  today: string,
): readonly string[] {
  if (log.includes(today)) return log;
  return [...log, today].slice(-100);
}

export const utcDate = (now: Date): string => now.toISOString().slice(0, 10);
