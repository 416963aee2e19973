/* eslint-disable @typescript-eslint/no-explicit-any -- rows mix keys of different value types */
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  ACCOUNT_KEYS,
  LOCAL_KEYS,
  deviceTypeFallback,
  readKey,
  readStored,
  writeKey,
  type LocalKey,
} from "./localKeys";
import { createSafeStorage } from "./safeStorage";

beforeEach(() => localStorage.clear());

type Row = [string, LocalKey<any>, string | null, unknown];

describe("reading local keys", () => {
  it.each<Row>([
    ["theme absent", LOCAL_KEYS.theme, null, "system"],
    ["theme dark", LOCAL_KEYS.theme, "dark", "dark"],
    ["theme unknown", LOCAL_KEYS.theme, "sepia", "system"],
    ["language absent", LOCAL_KEYS.language, null, "en"],
    ["language empty", LOCAL_KEYS.language, "", "en"],
    ["habitats corrupt JSON", LOCAL_KEYS.installedHabitats, '["en",', ["en"]],
    [
      "habitats not a list of codes",
      LOCAL_KEYS.installedHabitats,
      "[1,2]",
      ["en"],
    ],
    [
      "habitats stored",
      LOCAL_KEYS.installedHabitats,
      '["en","fr"]',
      ["en", "fr"],
    ],
    ["flag true", LOCAL_KEYS.ghostMode, "true", true],
    ["flag garbage", LOCAL_KEYS.ghostMode, "yes", false],
    ["active tab unknown", LOCAL_KEYS.activeTab, "settings", "home"],
    ["active tab chaos", LOCAL_KEYS.activeTab, "chaos", "chaos"],
    ["override empty", LOCAL_KEYS.customApiUrl, "", null],
    ["auto diag 35", LOCAL_KEYS.autoDiag, "35", 35],
    ["auto diag off-list", LOCAL_KEYS.autoDiag, "20", 0],
    ["voted map given a list", LOCAL_KEYS.votedMessages, "[]", {}],
    ["timeline unknown", LOCAL_KEYS.timelineMode, "all", "recent"],
    ["age as text", ACCOUNT_KEYS.userAge("u1"), "abc", null],
    ["age decimal", ACCOUNT_KEYS.userAge("u1"), "17", 17],
    [
      "preferred summon",
      ACCOUNT_KEYS.preferredAnimation("grok"),
      null,
      "random",
    ],
  ])("%s", (_label, k, stored, expected) => {
    if (stored !== null) localStorage.setItem(k.name, stored);
    expect(readKey(k)).toEqual(expected);
  });

  it('treats a stored device type "tv" as absent and falls back by width', () => {
    localStorage.setItem(LOCAL_KEYS.deviceType.name, "tv");
    expect(readStored(LOCAL_KEYS.deviceType)).toBeUndefined();
    expect([
      deviceTypeFallback(360),
      deviceTypeFallback(767),
      deviceTypeFallback(768),
    ]).toEqual(["mobile", "mobile", "laptop"]);
  });

  it("gives the current year's pinned dates by default", () => {
    const year = new Date().getUTCFullYear();
    expect(readKey(LOCAL_KEYS.pinnedDates)).toEqual([
      `${year}-01-28`,
      `${year}-06-07`,
      `${year}-04-01`,
      `${year}-10-31`,
    ]);
  });
});

describe("writing local keys", () => {
  it.each<[string, LocalKey<any>, unknown, string | null]>([
    ["flag", LOCAL_KEYS.neuralFeedback, true, "true"],
    ["list", LOCAL_KEYS.installedHabitats, ["en", "ja"], '["en","ja"]'],
    ["null removes", LOCAL_KEYS.customApiUrl, null, null],
    ["number", LOCAL_KEYS.autoDiag, 60, "60"],
  ])("%s", (_label, k, value, text) => {
    localStorage.setItem(k.name, "old");
    writeKey(k, value);
    expect(localStorage.getItem(k.name)).toBe(text);
    if (text !== null) expect(readKey(k)).toEqual(value);
  });

  it("names per-account keys with the uid suffix", () => {
    expect(ACCOUNT_KEYS.ageVerified("guest").name).toBe(
      "glimmet_den_age_verified_guest",
    );
    expect(ACCOUNT_KEYS.activeChat("abc").name).toBe(
      "glimmet_den_active_chat_abc",
    );
  });

  it("runs on defaults when storage throws", () => {
    const warn = vi.fn();
    const broken = createSafeStorage(() => {
      throw new Error("blocked");
    }, warn);
    expect(readKey(LOCAL_KEYS.theme, broken)).toBe("system");
    expect(() => writeKey(LOCAL_KEYS.theme, "dark", broken)).not.toThrow();
    expect(warn).toHaveBeenCalledTimes(2);
  });
});
