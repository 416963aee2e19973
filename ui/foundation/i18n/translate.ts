/** Text lookup with language normalisation, English fallback and a readable-key last resort. */
import { en, type TextKey } from "./tables/en.ts";
import type { TextTable } from "./tables/types.ts";

export type { TextKey } from "./tables/en.ts";
// English ships with the page; every other table is its own chunk, fetched
// the first time its language is asked for (English stands in meanwhile).
const tableLoaders: Readonly<Record<string, () => Promise<TextTable>>> = {
  fr: () => import("./tables/fr.ts").then((m) => m.fr),
  es: () => import("./tables/es.ts").then((m) => m.es),
  de: () => import("./tables/de.ts").then((m) => m.de),
  ja: () => import("./tables/ja.ts").then((m) => m.ja),
  zh: () => import("./tables/zh.ts").then((m) => m.zh),
  hi: () => import("./tables/hi.ts").then((m) => m.hi),
};
const loadedTables: Record<string, TextTable> = { en };
const pendingLoads = new Map<string, Promise<void>>();
const loadListeners = new Set<(language: string) => void>();

/** Every language with a table of its own. */
export const TABLE_LANGUAGES: readonly string[] = [
  "en",
  ...Object.keys(tableLoaders),
];

export function isLanguageLoaded(language: string): boolean {
  const code = normaliseLanguage(language);
  return code in loadedTables || !(code in tableLoaders);
}

/** Fetches a language's table once; resolves when it is in use (or failed). */
export function loadLanguage(language: string): Promise<void> {
  const code = normaliseLanguage(language);
  const load = tableLoaders[code];
  if (code in loadedTables || !load) return Promise.resolve();
  let pending = pendingLoads.get(code);
  if (!pending) {
    pending = load().then(
      (table) => {
        loadedTables[code] = table;
        for (const listener of loadListeners) listener(code);
      },
      (error: unknown) => {
        // English keeps standing in; a later request tries again.
        pendingLoads.delete(code);
        console.warn(`Language table "${code}" could not be loaded:`, error);
      },
    );
    pendingLoads.set(code, pending);
  }
  return pending;
}

/** Called with the language code each time a table arrives. */
export function onLanguageLoaded(
  listener: (language: string) => void,
): () => void {
  loadListeners.add(listener);
  return () => loadListeners.delete(listener);
}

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
  const code = normaliseLanguage(language);
  const table = loadedTables[code];
  if (!table) void loadLanguage(code);
  return (table && lookup(table, key)) ?? lookup(en, key) ?? readableKey(key);
}

/** Whether a text is a key of the tables rather than a text to show as it is. */
export function isTextKey(text: string): text is TextKey {
  return has(en, text);
}

/**
 * A text that is either a table key (translated) or a message from outside,
 * such as a service's own error text (shown as it is).
 */
export function shownText(text: string, language: string): string {
  return isTextKey(text) ? translate(text, language) : text;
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
