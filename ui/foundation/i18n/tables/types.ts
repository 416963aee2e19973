import type { TextKey } from "./en.ts";

/** A language's texts: any subset of the English keys; the rest falls back to English. */
export type TextTable = Readonly<Partial<Record<TextKey, string>>>;
