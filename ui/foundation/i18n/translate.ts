/** Text lookup with language normalisation, English fallback and a readable-key last resort. */
import { de } from "./de.ts";
import { en } from "./en.ts";
import { es } from "./es.ts";
import { fr } from "./fr.ts";
import { hi } from "./hi.ts";
import { ja } from "./ja.ts";
import { zh } from "./zh.ts";

type Table = Readonly<Record<string, string>>;

export const TABLES: Readonly<Record<string, Table>> = {
  en,
  fr,
  es,
  de,
  ja,
  zh,
  hi,
};

/** "FR_ca" → "fr", "pt-BR" → "pt", "" → "en". */
export function normaliseLanguage(code: string | null | undefined): string {
  const text = code || "en";
  return text.split("-")[0]!.split("_")[0]!.toLowerCase();
}

const has = (table: Table, key: string): boolean =>
  Object.prototype.hasOwnProperty.call(table, key);

function lookup(table: Table, key: string): string | undefined {
  if (has(table, key)) return table[key];
  const lower = key.toLowerCase();
  return has(table, lower) ? table[lower] : undefined;
}

export function readableKey(key: string): string {
  return key
    .split("_")
    .map((word) =>
      word === "" ? word : word[0]!.toUpperCase() + word.slice(1),
    )
    .join(" ");
}

export function translate(key: string, language = "en"): string {
  if (key === "") return "";
  const table = TABLES[normaliseLanguage(language)] ?? en;
  return lookup(table, key) ?? lookup(en, key) ?? readableKey(key);
}

/** Replaces "{name}" placeholders with the given values. */
export function fill(
  text: string,
  values: Readonly<Record<string, string | number>>,
): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  );
}
