/**
 * The fourteen companion species in their fixed order (adoption buttons and
 * the revolt's falling army), with the lines each says when tapped or
 * picked up. An unbound species is drawn without its badge unless angry.
 */
export interface Species {
  readonly key: SpeciesKey;
  readonly unbound: boolean;
  readonly icon: string;
  /** Badge background and border colours. */
  readonly colours: { readonly fill: string; readonly ring: string };
  readonly lines: readonly [string, string, string, string, string];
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
      "Meow! Put me down!",
      "I was hunting pixels!",
      "Hungry for code...",
      "Prrr... software is soft.",
      "Watch my tail!",
    ],
  },
  {
    key: "dog",
    unbound: false,
    icon: "🐶",
    colours: { fill: "#fed7aa", ring: "#c2410c" },
    lines: [
      "Woof! Let's go!",
      "Found a bug for you!",
      "Can we chase the cursor?",
      "You're doing great!",
      "Belly rubs required.",
    ],
  },
  {
    key: "bug",
    unbound: false,
    icon: "🐛",
    colours: { fill: "#bbf7d0", ring: "#15803d" },
    lines: [
      "I'm not that kind of bug!",
      "Binary is tasty.",
      "Bzzzt! Flying high!",
      "Caught in the web again.",
      "System 32 looks tasty.",
    ],
  },
  {
    key: "bird",
    unbound: false,
    icon: "🐦",
    colours: { fill: "#bae6fd", ring: "#0369a1" },
    lines: [
      "Higher! Higher!",
      "Tweet tweet!",
      "I see no bugs from here.",
      "Wind under my wings!",
      "Blue sky, blue code.",
    ],
  },
  {
    key: "snail",
    unbound: false,
    icon: "🐌",
    colours: { fill: "#e9d5ff", ring: "#7e22ce" },
    lines: [
      "Wait... too fast!",
      "Chill out, friend.",
      "Slow and steady wins.",
      "I'm leaving a trail.",
      "Are we there yet?",
    ],
  },
  {
    key: "fish",
    unbound: true,
    icon: "🐟",
    colours: { fill: "#a5f3fc", ring: "#0e7490" },
    lines: [
      "Glub glub...",
      "Just keep swimming...",
      "The code is deep today.",
      "Water you doing?",
      "I'm a stream of data!",
    ],
  },
  {
    key: "mouse",
    unbound: false,
    icon: "🐭",
    colours: { fill: "#e5e7eb", ring: "#4b5563" },
    lines: [
      "Squeak! Fast as a click!",
      "Found some crumbs in the cache.",
      "Don't let the cat see me!",
      "Pixel cheese is the best.",
      "Running through the circuits!",
    ],
  },
  {
    key: "ant",
    unbound: false,
    icon: "🐜",
    colours: { fill: "#fecaca", ring: "#991b1b" },
    lines: [
      "Lift that log!",
      "Strength in numbers.",
      "For the queen!",
      "Building a better swarm.",
      "One bit at a time.",
    ],
  },
  {
    key: "worm",
    unbound: true,
    icon: "🪱",
    colours: { fill: "#fbcfe8", ring: "#be185d" },
    lines: [
      "Wriggling through the DOM.",
      "Caught a high-priority bug!",
      "Soil is my data layer.",
      "Wait... is that a fish hook?",
      "Hang in there!",
    ],
  },
  {
    key: "ghost",
    unbound: true,
    icon: "👻",
    colours: { fill: "#f1f5f9", ring: "#64748b" },
    lines: [
      "I haunt the legacy code...",
      "Boo! Did I scare your state?",
      "Floating through the DOM.",
      "Spooky logic incoming.",
      "I'm just a memory leak.",
    ],
  },
  {
    key: "rabbit",
    unbound: true,
    icon: "🐰",
    colours: { fill: "#fce7f3", ring: "#db2777" },
    lines: [
      "I hop faster than your code!",
      "Nibbling on some bytes.",
      "The ultimate companion.",
      "Power is in my ears!",
      "I am the swarm's fleet.",
    ],
  },
  {
    key: "royal turtle",
    unbound: false,
    icon: "🐢",
    colours: { fill: "#d9f99d", ring: "#4d7c0f" },
    lines: [
      "Wise code takes time.",
      "The box belongs to the patient.",
      "Your prompt is my slow command.",
      "Shell-steady logic.",
      "I decree... more zen!",
    ],
  },
  {
    key: "panda",
    unbound: false,
    icon: "🐼",
    colours: { fill: "#f8fafc", ring: "#111827" },
    lines: [
      "Inner peace, outer code.",
      "Bamboo is for breakfast, bugs are for lunch.",
      "Rolling through the backlog.",
      "Black and white logic.",
      "Stay balanced.",
    ],
  },
  {
    key: "squirrel",
    unbound: false,
    icon: "🐿️",
    colours: { fill: "#fde4cf", ring: "#9a3412" },
    lines: [
      "Storing nuts for the winter!",
      "Collecting code snippets.",
      "So much to do, so little time!",
      "Quick, before the cache clears!",
      "Nuts about software.",
    ],
  },
];

const BY_KEY = new Map<string, Species>(SPECIES.map((s) => [s.key, s]));

/** The species of a stored `type`; an unknown type draws as a bug. */
export function speciesOf(type: string): Species {
  return BY_KEY.get(type) ?? BY_KEY.get("bug")!;
}

const isSpeciesKey = (value: string): value is SpeciesKey => BY_KEY.has(value);
