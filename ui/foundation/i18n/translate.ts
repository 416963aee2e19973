/** Text lookup with language normalisation, English fallback and a readable-key last resort. */
import { de } from "./tables/de.ts";
import { en, type TextKey } from "./tables/en.ts";
import { es } from "./tables/es.ts";
import { fr } from "./tables/fr.ts";
import { hi } from "./tables/hi.ts";
import { ja } from "./tables/ja.ts";
import type { TextTable } from "./tables/types.ts";
import { zh } from "./tables/zh.ts";

export type { TextKey } from "./tables/en.ts";
export type { TextTable } from "./tables/types.ts";

export const TABLES: Readonly<Record<string, TextTable>> = {
  en,
  fr,
  es,
  de,
  ja,
  zh,
  hi,
};

/**
 * A literal key must be an English key (a type error otherwise); a key only
 * known at run time (a plain `string`) is accepted and may fall through to
 * the readable form.
 */
export type CheckedKey<K extends string> = string extends K
  ? K
  : K extends TextKey
    ? K
    : never;

/** "FR_ca" → "fr", "pt-BR" → "pt", "" → "en". */
export function normaliseLanguage(code: string | null | undefined): string {
  const text = code || "en";
  return text.split("-")[0]!.split("_")[0]!.toLowerCase();
}

const has = (table: object, key: string): boolean =>
  Object.prototype.hasOwnProperty.call(table, key);

function lookup(table: TextTable, key: string): string | undefined {
  const texts = table as Readonly<Record<string, string | undefined>>;
  if (has(texts, key)) return texts[key];
  const lower = key.toLowerCase();
  return has(texts, lower) ? texts[lower] : undefined;
}

export function readableKey(key: string): string {
  return key
    .split("_")
    .map((word) =>
      word === "" ? word : word[0]!.toUpperCase() + word.slice(1),
    )
    .join(" ");
}

export function translate<K extends string>(
  key: CheckedKey<K>,
  language = "en",
): string {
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

/** The placeholder names of a text, sorted, e.g. ["current", "total"]. */
export function placeholders(text: string): string[] {
  return [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]!).sort();
}

/** A lookup bound to one language, keeping the literal-key check. */
export function translator(language: string) {
  return <K extends string>(key: CheckedKey<K>): string =>
    translate(key, language);
}
