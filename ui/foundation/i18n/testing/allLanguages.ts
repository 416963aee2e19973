import { beforeAll } from "vitest";
import { TABLE_LANGUAGES, loadLanguage } from "../translate.ts";

/** Language tables load on first use; tests that read them synchronously load them all first. */
export function loadAllLanguagesFirst(): void {
  beforeAll(() =>
    Promise.all(TABLE_LANGUAGES.map(loadLanguage)).then(() => {}),
  );
}
