import { describe, expect, it } from "vitest";
import {
  effectiveTab,
  isApiDiscoveryWord,
  offersProductionButtons,
  visibleTabs,
} from "./settingsTabs";

describe("settings tabs", () => {
  it.each([
    [
      "browser",
      false,
      [
        "general",
        "help",
        "personas",
        "appearance",
        "badges",
        "device",
        "maintenance",
        "terms",
        "feedback",
      ],
    ],
    [
      "browser",
      true,
      [
        "general",
        "help",
        "personas",
        "appearance",
        "badges",
        "device",
        "maintenance",
        "terrarium",
        "terms",
        "feedback",
      ],
    ],
    [
      "desktop",
      false,
      [
        "general",
        "help",
        "personas",
        "appearance",
        "badges",
        "device",
        "maintenance",
        "terms",
      ],
    ],
  ] as const)("%s admin=%s", (platform, admin, tabs) => {
    expect(visibleTabs(platform, admin)).toEqual(tabs);
  });

  it.each([
    ["terrarium", false, "general"],
    ["terrarium", true, "terrarium"],
    ["feedback", false, "feedback"],
  ] as const)("%s for admin=%s → %s", (tab, admin, shown) => {
    expect(effectiveTab(tab, admin)).toBe(shown);
  });
});

describe("device control", () => {
  it.each([
    ["mobile", "https://den.test", true],
    ["browser", "http://localhost:3000", true],
    ["desktop", "glimmet://localhost", true],
    ["browser", "capacitor://app", true],
    ["browser", "https://den.test", false],
    ["browser", "http://127.0.0.1:3000", false],
  ] as const)(
    "%s at %s → production buttons %s",
    (platform, origin, expected) => {
      expect(offersProductionButtons(platform, origin)).toBe(expected);
    },
  );

  it.each([
    ["Glimmetden", true],
    [" glimmetden ", true],
    ["GLIMMETDEN", false],
    ["https://glimmetden.test", false],
  ])("%j discovery %s", (text, expected) => {
    expect(isApiDiscoveryWord(text)).toBe(expected);
  });
});
