/**
 * The meme strip's device keys: reading them tolerantly and writing them
 * with failures reported to the person (a full or blocked storage would
 * otherwise lose their edits silently on the next reload).
 */
import {
  LOCAL_KEYS,
  TIMELINE_MODES,
  readKey,
  writeKey,
  type TimelineMode,
} from "../foundation/storage/localKeys.ts";
import {
  createSafeStorage,
  pageStorage,
  type SafeStorage,
  type StorageLike,
} from "../foundation/storage/safeStorage.ts";
import { notices } from "../foundation/notices/notices.ts";
import { isDayText } from "./days.ts";
import type { CaptionOverride } from "./meme.ts";
import { safePhotoAddress } from "./photoAddress.ts";

export const MEME_STYLES = ["classic", "polaroid", "tech"] as const;
export type MemeStyle = (typeof MEME_STYLES)[number];
export type Captions = Readonly<Record<string, CaptionOverride>>;

export const STORAGE_FAILED_NOTICE_ID = "daily-storage-failed";
export const STORAGE_FAILED_TEXT =
  "Your meme changes could not be saved on this device: its storage is full or blocked.";

const TEXT_FIELDS = ["top", "bottom"] as const;
const FLAG_FIELDS = ["lightning", "laserEyes", "deepFried", "shake"] as const;

/** One stored override with only well-formed fields kept. */
function cleanOverride(value: unknown): CaptionOverride | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value))
    return undefined;
  const raw = value as Record<string, unknown>;
  const out: Record<string, string | boolean> = {};
  for (const field of TEXT_FIELDS)
    if (typeof raw[field] === "string") out[field] = raw[field];
  for (const field of FLAG_FIELDS)
    if (typeof raw[field] === "boolean") out[field] = raw[field];
  if (typeof raw.imageUrl === "string") {
    const safe = safePhotoAddress(raw.imageUrl);
    if (safe !== undefined) out.imageUrl = safe;
  }
  return out as CaptionOverride;
}

/** The stored overrides; unreadable text counts as none. */
export function parseCaptions(text: string | null): Captions {
  if (text === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    console.error("Failed to parse custom captions", error);
    return {};
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    console.error("Failed to parse custom captions", value);
    return {};
  }
  const out: Record<string, CaptionOverride> = {};
  for (const [day, raw] of Object.entries(value)) {
    const override = isDayText(day) ? cleanOverride(raw) : undefined;
    if (override) out[day] = override;
  }
  return out;
}

export interface MemeStorage {
  readonly store: SafeStorage;
  selectedDay(today: string): string;
  style(): MemeStyle;
  captions(): Captions;
  mode(): TimelineMode;
  pins(): string[];
  write<K extends keyof WritableKeys>(key: K, value: WritableKeys[K]): void;
}

interface WritableKeys {
  selectedDay: string;
  style: MemeStyle;
  captions: Captions;
  mode: TimelineMode;
  pins: readonly string[];
}

/** Storage whose failed writes show one error notice. */
export function reportingStorage(
  report: () => void = () =>
    notices.show({
      kind: "error",
      id: STORAGE_FAILED_NOTICE_ID,
      text: STORAGE_FAILED_TEXT,
    }),
  backing: () => StorageLike | undefined = pageStorage,
): SafeStorage {
  const plain = createSafeStorage(backing);
  const reporting = createSafeStorage(backing, (message, error) => {
    console.warn(message, error);
    report();
  });
  return { ...plain, set: reporting.set, remove: reporting.remove };
}

export function memeStorage(
  store: SafeStorage = reportingStorage(),
): MemeStorage {
  return {
    store,
    selectedDay: (today) => {
      const stored = store.get(LOCAL_KEYS.selectedMemeDate.name);
      return stored !== null && isDayText(stored) ? stored : today;
    },
    style: () => {
      const stored = store.get(LOCAL_KEYS.memeStyle.name);
      return (MEME_STYLES as readonly (string | null)[]).includes(stored)
        ? (stored as MemeStyle)
        : "classic";
    },
    captions: () => parseCaptions(store.get(LOCAL_KEYS.customCaptions.name)),
    mode: () => readKey(LOCAL_KEYS.timelineMode, store),
    pins: () => readKey(LOCAL_KEYS.pinnedDates, store).filter(isDayText),
    write(key, value) {
      switch (key) {
        case "selectedDay":
          return writeKey(LOCAL_KEYS.selectedMemeDate, value as string, store);
        case "style":
          return writeKey(LOCAL_KEYS.memeStyle, value as string, store);
        case "captions":
          return writeKey(
            LOCAL_KEYS.customCaptions,
            value as Record<string, unknown>,
            store,
          );
        case "mode":
          return writeKey(
            LOCAL_KEYS.timelineMode,
            value as TimelineMode,
            store,
          );
        case "pins":
          return writeKey(
            LOCAL_KEYS.pinnedDates,
            [...(value as string[])],
            store,
          );
      }
    },
  };
}

export { type TimelineMode };
