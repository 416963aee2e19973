/** How love shows: hearts after the bubble, the bar, the level. */

/** "❤️" repeated min(3, ⌈love/5⌉) times; nothing at 0. */
export const hearts = (love: number): string =>
  love > 0 ? "❤️".repeat(Math.min(3, Math.ceil(love / 5))) : "";

/** The bar fills (love mod 25)·4 percent. */
export const loveBarPercent = (love: number): number => (love % 25) * 4;

export const loveLevelOf = (love: number): number => Math.floor(love / 25) + 1;
