/// <reference types="node" />
// @vitest-environment node
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { de } from "./tables/de";
import { en } from "./tables/en";
import { es } from "./tables/es";
import { fr } from "./tables/fr";
import { hi } from "./tables/hi";
import { ja } from "./tables/ja";
import { zh } from "./tables/zh";
import {
  TABLE_LANGUAGES,
  isLanguageLoaded,
  loadLanguage,
  onLanguageLoaded,
  placeholders,
  translate,
} from "./translate";

const TRANSLATIONS = { fr, es, de, ja, zh, hi };

const uiRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../..",
);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    if (name === "node_modules" || name.startsWith(".")) return [];
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

/** Literal keys passed to the lookup, or named as text keys in data tables. */
function literalKeys(source: string): string[] {
  if (!source.includes("i18n/translate")) return [];
  const patterns = [
    /\b(?:translate|t)\(\s*"([^"]*)"/g,
    /\b(?:labelKey|shortKey|descKey|titleKey|textKey)\s*:\s*"([^"]*)"/g,
  ];
  return patterns.flatMap((re) => [...source.matchAll(re)].map((m) => m[1]!));
}

describe("text tables", () => {
  it("holds every key the code looks up literally", () => {
    const used = sourceFiles(uiRoot).flatMap((file) =>
      literalKeys(readFileSync(file, "utf8")).map((key) => ({
        file: path.relative(uiRoot, file),
        key,
      })),
    );
    expect(used.length).toBeGreaterThan(0);
    expect(used.filter(({ key }) => !(key in en))).toEqual([]);
  });

  it("loads each language's table on first use, English standing in meanwhile", async () => {
    expect(TABLE_LANGUAGES).toEqual(["en", ...Object.keys(TRANSLATIONS)]);
    const seen: string[] = [];
    const stop = onLanguageLoaded((code) => seen.push(code));
    for (const [code, table] of Object.entries(TRANSLATIONS)) {
      expect(isLanguageLoaded(code)).toBe(false);
      expect(translate("nav_settings", code)).toBe(en.nav_settings);
      await loadLanguage(`${code}-XX`);
      expect(translate("nav_settings", code)).toBe(table.nav_settings);
    }
    stop();
    expect(seen).toEqual(Object.keys(TRANSLATIONS));
  });

  it("uses lower-case snake-case keys and no empty English text", () => {
    const bad = Object.entries(en).filter(
      ([key, text]) => !/^[a-z0-9]+(_[a-z0-9]+)*$/.test(key) || text === "",
    );
    expect(bad).toEqual([]);
  });

  it.each(Object.entries(TRANSLATIONS))(
    "%s keeps every placeholder of the English text",
    (_code, table) => {
      const mismatched = Object.entries(table)
        .filter(
          ([key, text]) =>
            placeholders(text!).join() !==
            placeholders(en[key as keyof typeof en]).join(),
        )
        .map(([key]) => key);
      expect(mismatched).toEqual([]);
    },
  );

  it.each(Object.entries(TRANSLATIONS))(
    "%s translates the texts the settings screens show",
    (_code, table) => {
      const screenKeys = [
        "btn_back",
        "nav_settings",
        "settings_user_node",
        "settings_lang_protocol",
        "theme_dark",
        "search_language",
        "current_habitat",
        "lang_changed",
      ] as const;
      const untranslated = screenKeys.filter(
        (key) => table[key] === undefined || table[key] === en[key],
      );
      expect(untranslated).toEqual([]);
    },
  );

  it.each(Object.entries(TRANSLATIONS))(
    "%s has a text for every key of the identity card, the age check, the reply actions, the update, sign-in and password reset screens, the workspace's labels, the companions' speech and the diagnostics",
    (_code, table) => {
      const missing = Object.keys(en).filter(
        (key) =>
          /^(identity|age|reply|update|signin|reset|health|composer|chat|header|sidebar|turn|preview|vote_reason|diag|devil|gauntlet|tunnel|meme|flow|discovery|sanctuary|chaos_gauntlet|calendar|removal|device|tool|companion|bubble|public|status|lab|dashboard|help)_|^(sign_out_swarm|badge_achieved|delete_chats_list|nav_workspace|nav_chaos_revolt|status_node|device_confirm_api|device_confirm_api_text|device_use_address)$/.test(
            key,
          ) && !(key in table),
      );
      expect(missing).toEqual([]);
    },
  );
});
