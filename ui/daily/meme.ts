/**
 * The meme of a day and the meme shown for it once the person's own edits
 * are laid over it.
 */
import {
  ROTATING_MEMES,
  SPECIAL_MEMES,
  type MemeEffects,
  type MemeEntry,
} from "./content/memes.ts";
import { memePhotoSettings, type MemePhotoSettings } from "./memePhotos.ts";

export interface MemeRecord extends MemeEffects {
  readonly title: string;
  readonly topText: string;
  readonly bottomText: string;
  /** "" when the meme has no photo: its gradient template shows. */
  readonly imageUrl: string;
  readonly caption: string;
}

/** A day's edits; every field optional, a present one wins even when empty or false. */
export interface CaptionOverride extends Partial<MemeEffects> {
  readonly top?: string;
  readonly bottom?: string;
  readonly imageUrl?: string;
}

const DEFAULT_YEAR = 2026;

/** The leading whole number of `text` (as parseInt reads it), else undefined. */
function wholeNumber(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? undefined : n;
}

/**
 * The day's seed: each product reduced to a signed 32-bit integer, then
 * XORed left to right in signed 32-bit arithmetic (Math.imul and ^ are
 * exactly that).
 */
export function memeSeed(year: number, month: number, day: number): number {
  return (
    Math.imul(year, 73856093) ^
    Math.imul(month, 19349663) ^
    Math.imul(day, 83492791)
  );
}

/** Index of the rotating meme of a "YYYY-MM-DD" text, or the special day's key. */
export function memeChoice(
  date: string,
): { readonly special: string } | { readonly index: number } {
  const parts = date.split("-");
  if (parts.length >= 3) {
    const key = `${parts[1]}-${parts[2]}`;
    if (Object.hasOwn(SPECIAL_MEMES, key)) return { special: key };
  }
  const year = wholeNumber(parts[0]) || DEFAULT_YEAR;
  const month = wholeNumber(parts[1]) ?? 1;
  const day = wholeNumber(parts[2]) ?? 1;
  return {
    index: Math.abs(memeSeed(year, month, day)) % ROTATING_MEMES.length,
  };
}

function record(entry: MemeEntry, photos: MemePhotoSettings): MemeRecord {
  const { photo, ...rest } = entry;
  return {
    ...rest,
    imageUrl: photo.startsWith("/") ? photo : photos.address(photo),
  };
}

/**
 * The meme of a day, the same in every language: its texts are shown as
 * written (they are not table keys, and a key look-up would mangle their
 * capitals).
 */
export function memeForDate(
  date: string,
  photos: MemePhotoSettings = memePhotoSettings,
): MemeRecord {
  const choice = memeChoice(date);
  return record(
    "special" in choice
      ? SPECIAL_MEMES[choice.special]!
      : ROTATING_MEMES[choice.index]!,
    photos,
  );
}

/** The override's present fields over the meme. */
export function effectiveMeme(
  meme: MemeRecord,
  override: CaptionOverride | undefined,
): MemeRecord {
  if (!override) return meme;
  return {
    ...meme,
    topText: override.top ?? meme.topText,
    bottomText: override.bottom ?? meme.bottomText,
    imageUrl: override.imageUrl ?? meme.imageUrl,
    lightning: override.lightning ?? meme.lightning,
    laserEyes: override.laserEyes ?? meme.laserEyes,
    deepFried: override.deepFried ?? meme.deepFried,
    shake: override.shake ?? meme.shake,
  };
}
