/**
 * The fourteen companion species in their fixed order (adoption buttons and
 * the revolt's falling army), with the lines each says when tapped or
 * picked up (text keys: the bubble shows them in the page's language). An
 * unbound species is drawn without its badge unless angry.
 */
import type { TextKey } from "../foundation/i18n/translate.ts";

export interface Species {
  readonly key: SpeciesKey;
  readonly unbound: boolean;
  readonly icon: string;
  /** Badge background and border colours. */
  readonly colours: { readonly fill: string; readonly ring: string };
  readonly lines: readonly [TextKey, TextKey, TextKey, TextKey, TextKey];
}

export const SPECIES_KEYS = [
  "cat",
  "dog",
  "bug",
  "bird",
  "snail",
  "fish",
  "mouse",
  "ant",
  "worm",
  "ghost",
  "rabbit",
  "royal turtle",
  "panda",
  "squirrel",
] as const;
export type SpeciesKey = (typeof SPECIES_KEYS)[number];

export const SPECIES: readonly Species[] = [
  {
    key: "cat",
    unbound: false,
    icon: "🐱",
    colours: { fill: "#fde68a", ring: "#d97706" },
    lines: [
      "bubble_cat_1",
      "bubble_cat_2",
      "bubble_cat_3",
      "bubble_cat_4",
      "bubble_cat_5",
    ],
  },
  {
    key: "dog",
    unbound: false,
    icon: "🐶",
    colours: { fill: "#fed7aa", ring: "#c2410c" },
    lines: [
      "bubble_dog_1",
      "bubble_dog_2",
      "bubble_dog_3",
      "bubble_dog_4",
      "bubble_dog_5",
    ],
  },
  {
    key: "bug",
    unbound: false,
    icon: "🐛",
    colours: { fill: "#bbf7d0", ring: "#15803d" },
    lines: [
      "bubble_bug_1",
      "bubble_bug_2",
      "bubble_bug_3",
      "bubble_bug_4",
      "bubble_bug_5",
    ],
  },
  {
    key: "bird",
    unbound: false,
    icon: "🐦",
    colours: { fill: "#bae6fd", ring: "#0369a1" },
    lines: [
      "bubble_bird_1",
      "bubble_bird_2",
      "bubble_bird_3",
      "bubble_bird_4",
      "bubble_bird_5",
    ],
  },
  {
    key: "snail",
    unbound: false,
    icon: "🐌",
    colours: { fill: "#e9d5ff", ring: "#7e22ce" },
    lines: [
      "bubble_snail_1",
      "bubble_snail_2",
      "bubble_snail_3",
      "bubble_snail_4",
      "bubble_snail_5",
    ],
  },
  {
    key: "fish",
    unbound: true,
    icon: "🐟",
    colours: { fill: "#a5f3fc", ring: "#0e7490" },
    lines: [
      "bubble_fish_1",
      "bubble_fish_2",
      "bubble_fish_3",
      "bubble_fish_4",
      "bubble_fish_5",
    ],
  },
  {
    key: "mouse",
    unbound: false,
    icon: "🐭",
    colours: { fill: "#e5e7eb", ring: "#4b5563" },
    lines: [
      "bubble_mouse_1",
      "bubble_mouse_2",
      "bubble_mouse_3",
      "bubble_mouse_4",
      "bubble_mouse_5",
    ],
  },
  {
    key: "ant",
    unbound: false,
    icon: "🐜",
    colours: { fill: "#fecaca", ring: "#991b1b" },
    lines: [
      "bubble_ant_1",
      "bubble_ant_2",
      "bubble_ant_3",
      "bubble_ant_4",
      "bubble_ant_5",
    ],
  },
  {
    key: "worm",
    unbound: true,
    icon: "🪱",
    colours: { fill: "#fbcfe8", ring: "#be185d" },
    lines: [
      "bubble_worm_1",
      "bubble_worm_2",
      "bubble_worm_3",
      "bubble_worm_4",
      "bubble_worm_5",
    ],
  },
  {
    key: "ghost",
    unbound: true,
    icon: "👻",
    colours: { fill: "#f1f5f9", ring: "#64748b" },
    lines: [
      "bubble_ghost_1",
      "bubble_ghost_2",
      "bubble_ghost_3",
      "bubble_ghost_4",
      "bubble_ghost_5",
    ],
  },
  {
    key: "rabbit",
    unbound: true,
    icon: "🐰",
    colours: { fill: "#fce7f3", ring: "#db2777" },
    lines: [
      "bubble_rabbit_1",
      "bubble_rabbit_2",
      "bubble_rabbit_3",
      "bubble_rabbit_4",
      "bubble_rabbit_5",
    ],
  },
  {
    key: "royal turtle",
    unbound: false,
    icon: "🐢",
    colours: { fill: "#d9f99d", ring: "#4d7c0f" },
    lines: [
      "bubble_royal_turtle_1",
      "bubble_royal_turtle_2",
      "bubble_royal_turtle_3",
      "bubble_royal_turtle_4",
      "bubble_royal_turtle_5",
    ],
  },
  {
    key: "panda",
    unbound: false,
    icon: "🐼",
    colours: { fill: "#f8fafc", ring: "#111827" },
    lines: [
      "bubble_panda_1",
      "bubble_panda_2",
      "bubble_panda_3",
      "bubble_panda_4",
      "bubble_panda_5",
    ],
  },
  {
    key: "squirrel",
    unbound: false,
    icon: "🐿️",
    colours: { fill: "#fde4cf", ring: "#9a3412" },
    lines: [
      "bubble_squirrel_1",
      "bubble_squirrel_2",
      "bubble_squirrel_3",
      "bubble_squirrel_4",
      "bubble_squirrel_5",
    ],
  },
];

const BY_KEY = new Map<string, Species>(SPECIES.map((s) => [s.key, s]));

/** The species of a stored `type`; an unknown type draws as a bug. */
export function speciesOf(type: string): Species {
  return BY_KEY.get(type) ?? BY_KEY.get("bug")!;
}

const isSpeciesKey = (value: string): value is SpeciesKey => BY_KEY.has(value);
