/**
 * Where the outside meme photos live: deployment settings fixed at build
 * time. `VITE_MEME_PHOTO_BASE` is the http(s) folder holding each rotating
 * or special meme's photo as "<name>.jpg"; the two alternatives are tried
 * once when a dandelion or sixty-seven photo fails. Without settings a meme
 * shows its gradient template and the page asks nothing of outside hosts.
 */
import { safePhotoAddress } from "./photoAddress.ts";

export interface MemePhotoSettings {
  /** The outside photo named `name`, or "" when there is none. */
  address(name: string): string;
  readonly dandelionAlternative: string;
  readonly sixtySevenAlternative: string;
}

type Env = Readonly<Record<string, string | boolean | undefined>>;

export function readMemePhotoSettings(env: Env): MemePhotoSettings {
  const setting = (name: string): string => {
    const value = env[`VITE_${name}`];
    return typeof value === "string" ? (safePhotoAddress(value) ?? "") : "";
  };
  const base = setting("MEME_PHOTO_BASE").replace(/\/+$/, "");
  return {
    address: (name) =>
      base === "" ? "" : `${base}/${encodeURIComponent(name)}.jpg`,
    dandelionAlternative: setting("MEME_PHOTO_DANDELION_ALTERNATIVE"),
    sixtySevenAlternative: setting("MEME_PHOTO_SIXTY_SEVEN_ALTERNATIVE"),
  };
}

export const memePhotoSettings: MemePhotoSettings = readMemePhotoSettings(
  import.meta.env,
);

/** The one alternative address for a failed photo, if it has one. */
export function alternativePhoto(
  address: string,
  settings: MemePhotoSettings,
): string | undefined {
  const lower = address.toLowerCase();
  const alternative = lower.includes("dandelion")
    ? settings.dandelionAlternative
    : ["sixty-seven", "screaming", "lightning", "67"].some((w) =>
          lower.includes(w),
        )
      ? settings.sixtySevenAlternative
      : "";
  return alternative !== "" && alternative !== address
    ? alternative
    : undefined;
}
