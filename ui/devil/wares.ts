/**
 * The Thinking Node's wares and trade goods. Each label says what the ware
 * does in the game.
 */
import { INVENTORY, type Wares } from "./state.ts";

export type WareId =
  | "backpack"
  | "richNutrients"
  | "shadowArmor"
  | "glitchBlade"
  | "absorption"
  | "regeneration";

export interface Ware {
  readonly id: WareId;
  readonly label: string;
  readonly cost: number;
  readonly toast: string;
  /** Can be bought now (not owned; potions only when none are left). */
  available(wares: Wares): boolean;
  buy(wares: Wares): Wares;
}

const flag = (
  id: "backpack" | "richNutrients" | "shadowArmor" | "glitchBlade",
  label: string,
  cost: number,
  toast: string,
): Ware => ({
  id,
  label,
  cost,
  toast,
  available: (w) => !w[id],
  buy: (w) => ({ ...w, [id]: true }),
});

const potion = (
  id: "absorption" | "regeneration",
  label: string,
  toast: string,
): Ware => {
  const bought = `${id}Bought` as const;
  return {
    id,
    label,
    cost: 6,
    toast,
    available: (w) => w[id] === 0,
    buy: (w) => ({ ...w, [id]: 3, [bought]: true }),
  };
};

export const WARES: readonly Ware[] = [
  flag("backpack", "Elite Backpack Inventory", 5, "BACKPACK ACQUIRED!"),
  flag(
    "richNutrients",
    "Rich Nutrients (2 💎 per soul helped)",
    3,
    "PREMIUM NUTRIENTS!",
  ),
  flag("shadowArmor", "Shadow Armor (+15 Defense)", 8, "VOID ARMOR EQUIPPED!"),
  flag(
    "glitchBlade",
    "Glitch Blade (+20 Attack)",
    10,
    "GLITCH BLADE OBTAINED!",
  ),
  potion(
    "absorption",
    "Absorption Potion (Shield, 3 × +15 Health)",
    "ABSORPTION POTIONS ACQUIRED (x3)!",
  ),
  potion(
    "regeneration",
    "Regeneration Potion (3 × +30 Health, +35 in battle)",
    "REGENERATION POTIONS ACQUIRED (x3)!",
  ),
];

export const wareById = (id: WareId): Ware =>
  WARES.find((ware) => ware.id === id)!;

export type TradeGood = "scrap" | "shiny";

export const TRADE_GOODS: Readonly<
  Record<
    TradeGood,
    { label: string; gives: string; emeralds: number; toast: string }
  >
> = {
  scrap: {
    label: "Trade Scrap",
    gives: INVENTORY.scrap,
    emeralds: 2,
    toast: "Traded Scrap for 2 💎",
  },
  shiny: {
    label: "Trade Shiny Core",
    gives: INVENTORY.shiny,
    emeralds: 5,
    toast: "Traded Fragment for 5 💎",
  },
};
