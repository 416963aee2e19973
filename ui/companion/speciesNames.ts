/** Each species' name in the page's language, for labels and adoption buttons. */
import { translate, type TextKey } from "../foundation/i18n/translate.ts";
import type { SpeciesKey } from "./species.ts";

const SPECIES_NAMES: Readonly<Record<SpeciesKey, TextKey>> = {
  cat: "companion_species_cat",
  dog: "companion_species_dog",
  bug: "companion_species_bug",
  bird: "companion_species_bird",
  snail: "companion_species_snail",
  fish: "companion_species_fish",
  mouse: "companion_species_mouse",
  ant: "companion_species_ant",
  worm: "companion_species_worm",
  ghost: "companion_species_ghost",
  rabbit: "companion_species_rabbit",
  "royal turtle": "companion_species_royal_turtle",
  panda: "companion_species_panda",
  squirrel: "companion_species_squirrel",
};

export const speciesName = (key: SpeciesKey, language: string): string =>
  translate(SPECIES_NAMES[key], language);
