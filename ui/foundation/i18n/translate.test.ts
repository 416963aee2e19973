import { describe, expect, it } from "vitest";
import { en } from "./en";
import { fr } from "./fr";
import { TABLES, fill, normaliseLanguage, translate } from "./translate";

const frenchOnlyInEnglish = Object.keys(en).find((key) => !(key in fr))!;

describe("translate", () => {
  it.each<[string, string, string]>([
    ["empty key", "", "fr"],
    ["pt-BR falls back to the English table", "btn_back", "pt-BR"],
    ["FR_ca uses the French table", "btn_back", "FR_ca"],
    ["key missing in French gives English", frenchOnlyInEnglish, "fr"],
    ["upper-case key found lower-cased", "BTN_BACK", "de"],
    ["empty language means English", "btn_back", ""],
    ["unknown key becomes readable", "foo_bar_baz", "ja"],
  ])("%s", (_label, key, language) => {
    const expected =
      key === ""
        ? ""
        : key === "foo_bar_baz"
          ? "Foo Bar Baz"
          : (TABLES[normaliseLanguage(language)]?.[key.toLowerCase()] ??
            en[key.toLowerCase()]);
    expect(translate(key, language)).toBe(expected);
  });

  it("differs between French and English for a translated key, and never returns the key", () => {
    expect(translate("btn_back", "FR_ca")).toBe(fr.btn_back);
    expect(translate("btn_back", "FR_ca")).not.toBe(en.btn_back);
    expect(translate("btn_back", "pt-BR")).toBe(en.btn_back);
    expect(translate("sign_out_swarm", "fr")).toBe("Sign Out Swarm");
  });

  it("ignores inherited object properties as keys", () => {
    expect(translate("constructor", "en")).toBe("Constructor");
  });

  it.each(Object.entries(TABLES))(
    "%s uses only keys of the English table",
    (_code, table) => {
      expect(Object.keys(table).filter((key) => !(key in en))).toEqual([]);
    },
  );
});

describe("fill", () => {
  it("replaces known placeholders and keeps unknown ones", () => {
    expect(
      fill("Progress: {current} / {total} nodes accepted", {
        current: 3,
        total: 9,
      }),
    ).toBe("Progress: 3 / 9 nodes accepted");
    expect(fill("Hi {who}", {})).toBe("Hi {who}");
  });
});
