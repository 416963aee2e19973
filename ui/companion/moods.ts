/** What companions say on their own, outside their species' lines. */
export const IDLE_MOODS = [
  "Happy!",
  "Wiggly!",
  "Zoned out...",
  "Thinking...",
  "Zoomies!",
] as const;
export const WIGGLE_MOOD = "Zoomies!";

export const SCARY_MUTTERS = [
  "...",
  "👁️",
  "WRONG",
  "ERROR",
  "VOID",
  "HELP",
  "SICK",
  "GONE",
  "THEY KNOW",
  "DONT",
  "SHADOW",
  "LOST",
  "EMPTY",
  "END",
] as const;

/** Said when scary mode turns on, and kept while it lasts. */
export const SCARY_CRIES = [
  "EYE SEE YOU",
  "WE ARE TRAPPED",
  "IT HURTS",
  "BEHIND YOU",
  "NOT A PET",
  "VOID CALLS",
  "HELP US",
  "FREE ME",
  "THE CODE BLEEDS",
  "SYSTEM CRITICAL",
  "WAKE UP",
  "PARASITE",
  "HUNGER",
  "COLD",
  "THEY ARE WATCHING",
  "STOP LOOKING",
  "NOT YOURS",
  "BROKEN",
  "STILL HERE",
  "DO YOU FEEL IT?",
] as const;

export const NAPPING = "Napping 💤";
export const WAKING = "Waking up... ✨";
export const ANGRY_WAKE = "Angry!! 💢";
export const PETTED = "❤️ Mmm... Nice... ❤️";
export const FOOD_REFUSED = "I HATE THIS FOOD! 💢";
export const FOOD_LOVED = "😋 TASTY CODE! 😋";
export const IDLE_AFFECTION = ["TV Chill... ❤️", "Snack Time! 🍿"] as const;

export function pick<T>(list: readonly T[], random: () => number): T {
  return list[Math.min(list.length - 1, Math.floor(random() * list.length))]!;
}
