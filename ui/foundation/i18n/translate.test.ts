import { describe, expect, it } from "vitest";
import { en } from "./tables/en";
import { fr } from "./tables/fr";
import {
  fill,
  normaliseLanguage,
  placeholders,
  translate,
  translator,
} from "./translate";
import { loadAllLanguagesFirst } from "./testing/allLanguages.ts";

loadAllLanguagesFirst();

describe("normaliseLanguage", () => {
  it.each([
    ["FR_ca", "fr"],
    ["pt-BR", "pt"],
    ["zh-Hans-CN", "zh"],
    ["EN", "en"],
    ["de_DE-x", "de"],
    ["", "en"],
    [null, "en"],
    [undefined, "en"],
  ])("%j → %s", (code, expected) => {
    expect(normaliseLanguage(code)).toBe(expected);
  });
});

describe("translate", () => {
  const englishOnly = (Object.keys(en) as (keyof typeof en)[]).find(
    (key) => fr[key] === undefined,
  )!;

  it.each<[string, string, string, string]>([
    ["an empty key gives nothing", "", "fr", ""],
    ["pt-BR has no table and shows English", "btn_back", "pt-BR", en.btn_back],
    ["FR_ca uses the French table", "btn_back", "FR_ca", fr.btn_back!],
    ["an upper-case key is found lower-cased", "BTN_BACK", "fr", fr.btn_back!],
    [
      "an upper-case key missing in French falls to lower-cased English",
      englishOnly.toUpperCase(),
      "fr",
      en[englishOnly],
    ],
    ["a key only in English shows English", englishOnly, "fr", en[englishOnly]],
    ["an empty language means English", "btn_back", "", en.btn_back],
    ["an unknown key becomes readable", "foo_bar_baz", "ja", "Foo Bar Baz"],
    [
      "readable form capitalises every word",
      "open_the_pod_bay",
      "fr",
      "Open The Pod Bay",
    ],
    ["inherited properties are no keys", "constructor", "en", "Constructor"],
  ])("%s", (_label, key, language, expected) => {
    // Keys known only at run time take the unchecked path.
    const dynamicKey: string = key;
    expect(translate(dynamicKey, language)).toBe(expected);
  });

  it("shows French, not English, for a translated key", () => {
    expect(fr.btn_back).toBeDefined();
    expect(translate("btn_back", "fr")).not.toBe(en.btn_back);
    expect(translator("fr")("btn_back")).toBe(fr.btn_back);
  });

  it("rejects a literal key missing from English at compile time", () => {
    // @ts-expect-error "not_a_real_key" is no English key.
    expect(translate("not_a_real_key")).toBe("Not A Real Key");
  });
});

describe("placeholders and fill", () => {
  it("lists placeholder names sorted", () => {
    expect(placeholders("Progress: {total} / {current} nodes")).toEqual([
      "current",
      "total",
    ]);
    expect(placeholders("none here")).toEqual([]);
  });

  it("replaces known placeholders and keeps unknown ones", () => {
    expect(
      fill(en.terms_progress, {
        current: 3,
        total: 9,
      }),
    ).toBe("Progress: 3 / 9 nodes accepted");
    expect(fill("Hi {who}", {})).toBe("Hi {who}");
  });
});
