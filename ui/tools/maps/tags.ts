/** The map tags a category stands for, and the Overpass query that finds them. */

export interface Tag {
  readonly key: string;
  readonly value: string;
}

const tag = (text: string): Tag => {
  const [key = "", value = ""] = text.split("=");
  return { key, value };
};

interface TagRule {
  readonly is: readonly string[];
  readonly contains: readonly string[];
  readonly tags: readonly string[];
}

const RULES: readonly TagRule[] = [
  {
    is: ["car", "cars"],
    contains: ["car dealership", "car dealer"],
    tags: ["shop=car"],
  },
  { is: ["parks", "park"], contains: ["park"], tags: ["leisure=park"] },
  {
    is: ["coffee", "cafe", "cafes"],
    contains: ["coffee", "cafe"],
    tags: ["amenity=cafe", "shop=coffee"],
  },
  {
    is: ["tea", "tea room", "tea house", "tea shop"],
    contains: ["tea"],
    tags: ["amenity=tea_room", "shop=tea", "cuisine=tea"],
  },
  {
    is: ["restaurants", "restaurant"],
    contains: ["restaurant"],
    tags: ["amenity=restaurant"],
  },
  {
    is: ["hospitals", "hospital"],
    contains: ["hospital"],
    tags: ["amenity=hospital"],
  },
  {
    is: ["pharmacies", "pharmacy"],
    contains: ["pharmacy"],
    tags: ["amenity=pharmacy"],
  },
  { is: ["hotels", "hotel"], contains: ["hotel"], tags: ["tourism=hotel"] },
  {
    is: ["fuel", "petrol", "petrol pump"],
    contains: ["fuel", "petrol"],
    tags: ["amenity=fuel"],
  },
  { is: ["atm", "atms"], contains: ["atm"], tags: ["amenity=atm"] },
  {
    is: ["grocery", "groceries", "grocery stores"],
    contains: ["grocery", "supermarket"],
    tags: ["shop=supermarket", "shop=convenience", "shop=grocery"],
  },
];

const KEY_CHARACTERS = /[^A-Za-z0-9_:-]/g;
const VALUE_CHARACTERS = /[^A-Za-z0-9_:\- ]/g;

export function tagsFor(category: string): Tag[] {
  const c = category.toLowerCase().trim();
  const rule = RULES.find(
    (r) => r.is.includes(c) || r.contains.some((part) => c.includes(part)),
  );
  if (rule) return rule.tags.map(tag);
  const n = c.replace(KEY_CHARACTERS, "");
  return ["amenity", "shop", "tourism", "leisure"].map((key) => ({
    key,
    value: n,
  }));
}

export const SEARCH_RADIUS_M = 5000;

/** Quotes, brackets and the like never reach the query: keys and values keep safe characters only. */
export function overpassQuery(
  tags: readonly Tag[],
  lat: number,
  lon: number,
  radius = SEARCH_RADIUS_M,
): string {
  const lines = ["[out:json][timeout:25];", "("];
  for (const t of tags) {
    const filter = `["${t.key.replace(KEY_CHARACTERS, "")}"="${t.value.replace(VALUE_CHARACTERS, "")}"]`;
    for (const kind of ["node", "way", "relation"])
      lines.push(`  ${kind}${filter}(around:${radius},${lat},${lon});`);
  }
  lines.push(");", "out center;");
  return lines.join("\n");
}
