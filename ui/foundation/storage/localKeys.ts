/**
 * Every device-local key the UI reads or writes, with its default and its
 * parser, so no feature spreads key strings or ad-hoc parsing around.
 * Reads that fail (absent key, unreadable text, blocked storage) give the
 * default; writes go through safeStorage and never throw.
 */
import { localDateText } from "../dates/localDate.ts";
import { safeStorage, type SafeStorage } from "./safeStorage.ts";

export interface LocalKey<T> {
  readonly name: string;
  /** The value used when the key is absent or unreadable. */
  readonly fallback: () => T;
  /** Parsed value, or undefined when the text is not acceptable. */
  readonly parse: (text: string) => T | undefined;
  readonly format: (value: T) => string;
}

const oneOf =
  <T extends string>(...values: readonly T[]) =>
  (text: string): T | undefined =>
    (values as readonly string[]).includes(text) ? (text as T) : undefined;

const flag = (text: string): boolean | undefined =>
  text === "true" ? true : text === "false" ? false : undefined;

const json =
  <T>(accept: (value: unknown) => value is T) =>
  (text: string): T | undefined => {
    try {
      const value: unknown = JSON.parse(text);
      return accept(value) ? value : undefined;
    } catch {
      return undefined;
    }
  };

const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === "string");
const isList = (value: unknown): value is unknown[] => Array.isArray(value);
const isMap = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const nonEmpty = (text: string): string | undefined =>
  text === "" ? undefined : text;

function key<T>(
  name: string,
  fallback: () => T,
  parse: (text: string) => T | undefined,
  format: (value: T) => string = String,
): LocalKey<T> {
  return { name, fallback, parse, format };
}

const flagKey = (name: string) => key(name, () => false, flag);
const listKey = (name: string, fallback: () => string[] = () => []) =>
  key(name, fallback, json(isStringList), (v) => JSON.stringify(v));

export const THEME_CHOICES = ["light", "dark", "system"] as const;
export type ThemeChoice = (typeof THEME_CHOICES)[number];
export const DEVICE_TYPES = ["mobile", "tablet", "laptop"] as const;
export type DeviceType = (typeof DEVICE_TYPES)[number];
export const WORKSPACE_TABS = ["home", "chat", "chaos"] as const;
export type WorkspaceTab = (typeof WORKSPACE_TABS)[number];
export const AUTO_DIAG_SECONDS = [0, 15, 35, 60, 90] as const;
export type AutoDiagSeconds = (typeof AUTO_DIAG_SECONDS)[number];
export const TIMELINE_MODES = ["recent", "range", "pinned"] as const;
export type TimelineMode = (typeof TIMELINE_MODES)[number];
export const PERSONA_KEYS = [
  "flash",
  "pro",
  "thinking",
  "chatgpt",
  "copilot",
  "deepseek",
  "claude",
  "llama",
  "grok",
  "random",
] as const;
export type PersonaKey = (typeof PERSONA_KEYS)[number];

/** Width below which a first start chooses the handheld layout. */
export const NARROW_WIDTH = 768;

export const LOCAL_KEYS = {
  theme: key<ThemeChoice>(
    "glimmet_den_theme",
    () => "system",
    oneOf(...THEME_CHOICES),
  ),
  language: key("glimmet_den_lang", () => "en", nonEmpty),
  installedHabitats: listKey("glimmet_den_installed_habitats", () => ["en"]),
  /** The fallback depends on the window width; see deviceTypeFallback. */
  deviceType: key<DeviceType>(
    "glimmet_den_device_type",
    () => deviceTypeFallback(globalThis.innerWidth ?? NARROW_WIDTH),
    oneOf(...DEVICE_TYPES),
  ),
  neuralFeedback: flagKey("glimmet_den_neural_feedback"),
  biometricUi: flagKey("glimmet_den_biometric_ui"),
  ghostMode: flagKey("glimmet_den_ghost_mode"),
  seenOnboarding: flagKey("glimmet_den_seen_onboarding_v3"),
  activeTab: key<WorkspaceTab>(
    "glimmet_den_active_tab",
    () => "home",
    oneOf(...WORKSPACE_TABS),
  ),
  customApiUrl: key<string | null>(
    "glimmet_den_custom_api_url",
    () => null,
    nonEmpty,
  ),
  resolvedApiUrl: key<string | null>(
    "glimmet_den_resolved_api_url",
    () => null,
    nonEmpty,
  ),
  autoDiag: key<AutoDiagSeconds>(
    "glimmet_den_auto_diag",
    () => 0,
    (text) => AUTO_DIAG_SECONDS.find((s) => String(s) === text),
  ),
  pendingFeedback: key(
    "glimmet_den_pending_feedback",
    () => [] as unknown[],
    json(isList),
    (v) => JSON.stringify(v),
  ),
  singleMode: flagKey("glimmet_den_single_mode"),
  votedMessages: key(
    "glimmet_den_voted_messages",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  votedReasons: key(
    "glimmet_den_voted_reasons",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  useGoogleMaps: flagKey("glimmet_den_use_google_maps"),
  weatherCache: key(
    "glimmet_weather_cache",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  mapsCache: key(
    "glimmet_maps_cache",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  placesCache: key(
    "glimmet_places_cache",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  nearbyCache: key(
    "glimmet_nearby_cache",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  linkCalendar: flagKey("glimmet_den_link_calendar"),
  badgesGuest: listKey("glimmet_den_badges_guest"),
  visitLogGuest: listKey("glimmet_den_visit_log_guest"),
  foundEggs: listKey("glimmet_den_found_eggs"),
  seenBadgesTutorial: flagKey("glimmet_den_seen_badges_tutorial_v3"),
  selectedMemeDate: key(
    "glimmet_den_selected_meme_date",
    () => localDateText(new Date()),
    (text) => (/^\d{4}-\d{2}-\d{2}$/.test(text) ? text : undefined),
  ),
  memeStyle: key("glimmet_den_meme_style", () => "classic", nonEmpty),
  customCaptions: key(
    "glimmet_den_custom_captions",
    () => ({}),
    json(isMap),
    (v) => JSON.stringify(v),
  ),
  timelineMode: key<TimelineMode>(
    "glimmet_den_timeline_mode",
    () => "recent",
    oneOf(...TIMELINE_MODES),
  ),
  pinnedDates: listKey("glimmet_den_pinned_dates", () => {
    const year = new Date().getUTCFullYear();
    return ["01-28", "06-07", "04-01", "10-31"].map((day) => `${year}-${day}`);
  }),
} as const;

/** Per-account keys end with "_" and the account's uid. */
export const ACCOUNT_KEYS = {
  ageVerified: (uid: string) => flagKey(`glimmet_den_age_verified_${uid}`),
  userAge: (uid: string) =>
    key<number | null>(
      `glimmet_den_user_age_${uid}`,
      () => null,
      (t) => (/^\d+$/.test(t) ? Number(t) : undefined),
    ),
  userDob: (uid: string) =>
    key<string | null>(
      `glimmet_den_user_dob_${uid}`,
      () => null,
      (t) => (/^\d{4}-\d{2}-\d{2}$/.test(t) ? t : undefined),
    ),
  activeChat: (uid: string) =>
    key<string | null>(`glimmet_den_active_chat_${uid}`, () => null, nonEmpty),
  /** Conversations deleted in a window that closed before the delete was sent. */
  heldDeletes: (uid: string) => listKey(`glimmet_den_held_deletes_${uid}`),
  /** Turns sent while the service was unreachable whose requests have not gone out. */
  heldSends: (uid: string) =>
    key(
      `glimmet_den_held_sends_${uid}`,
      () => [] as unknown[],
      json(isList),
      (v) => JSON.stringify(v),
    ),
  syncedAccounts: (uid: string) =>
    key(
      `glimmet_den_synced_accounts_${uid}`,
      () => [] as unknown[],
      json(isList),
      (v) => JSON.stringify(v),
    ),
  badges: (uid: string) => listKey(`glimmet_den_badges_${uid}`),
  preferredAnimation: (persona: PersonaKey) =>
    key(`glimmet_den_preferred_${persona}`, () => "random", nonEmpty),
} as const;

/** Keys that are only ever removed: legacy or per-run leftovers. */
export const LEGACY_KEYS = [
  "glimmet_den_active_chat",
  "glimmet_den_synced_accounts",
  "glimmet_den_user_age",
  "glimmet_den_user_dob",
  "glimmet_den_age_verified",
  "glimmet_den_badges",
  "glimmet_den_visit_log",
] as const;
export const REMOVED_AT_START_KEYS = ["glimmet_den_scary_mode"] as const;
/** Removed when the devil-mode run is reset. @public */
export const DEVIL_MODE_RUN_KEYS = [
  "glimmet_den_scary_mode_step",
  "glimmet_den_scary_mode_inventory",
] as const;

export function deviceTypeFallback(innerWidth: number): DeviceType {
  return innerWidth < NARROW_WIDTH ? "mobile" : "laptop";
}

/** The stored value, or undefined when absent or unreadable. */
export function readStored<T>(
  k: LocalKey<T>,
  storage: SafeStorage = safeStorage,
): T | undefined {
  const text = storage.get(k.name);
  return text === null ? undefined : k.parse(text);
}

export function readKey<T>(
  k: LocalKey<T>,
  storage: SafeStorage = safeStorage,
): T {
  return readStored(k, storage) ?? k.fallback();
}

/** Writes the value; null removes the key. */
export function writeKey<T>(
  k: LocalKey<T>,
  value: T,
  storage: SafeStorage = safeStorage,
): void {
  if (value === null) {
    storage.remove(k.name);
  } else {
    storage.set(k.name, k.format(value));
  }
}

export function removeKey(
  k: LocalKey<unknown> | string,
  storage: SafeStorage = safeStorage,
): void {
  storage.remove(typeof k === "string" ? k : k.name);
}
