import { describe, expect, test } from "vitest";
import {
  defaultSyncedFields,
  fieldsAfterSnapshot,
  registerSyncedField,
  storedSyncedFields,
  syncedValue,
} from "./syncedFields.ts";
import { textField } from "./testing/textField.ts";

const idle = { localEditWaiting: false, badgeResetPending: false };

describe("synced account fields", () => {
  test.each([
    ["badges", ["welcome", "night"], "welcome"],
    ["visitLog", ["2024-01-02"], [1]],
    ["wakeUpPetCount", 4, Number.NaN],
    ["angerScore", 2, "2"],
    ["isRevoltActive", true, "true"],
    ["showRevoltAlert", true, 1],
  ])(
    "%s: a snapshot takes a stored value of its shape and ignores another",
    (name, good, bad) => {
      const local = defaultSyncedFields();
      expect(fieldsAfterSnapshot(local, { [name]: good }, idle)[name]).toEqual(
        good,
      );
      expect(fieldsAfterSnapshot(local, { [name]: bad }, idle)).toBe(local);
      expect(storedSyncedFields({ [name]: bad })).toEqual(local);
    },
  );

  test("a pending badge reset takes only exactly the welcome badge", () => {
    const local = { ...defaultSyncedFields(), badges: ["welcome", "night"] };
    const pending = { ...idle, badgeResetPending: true };
    expect(fieldsAfterSnapshot(local, { badges: ["night"] }, pending)).toBe(
      local,
    );
    expect(
      fieldsAfterSnapshot(local, { badges: ["welcome"] }, pending).badges,
    ).toEqual(["welcome"]);
  });

  test("a feature's field: its default, a stored value, a local edit kept while waiting", () => {
    const mood = textField("mood", "calm");
    registerSyncedField(mood);
    registerSyncedField(mood);
    expect(() => registerSyncedField({ ...mood })).toThrow(/twice/);

    expect(syncedValue(defaultSyncedFields(), mood)).toBe("calm");
    expect(syncedValue(storedSyncedFields({ mood: "glad" }), mood)).toBe(
      "glad",
    );
    const edited = { ...defaultSyncedFields(), mood: "mine" };
    const waiting = { ...idle, localEditWaiting: true };
    const stored = { mood: "theirs", angerScore: 1 };
    const kept = fieldsAfterSnapshot(edited, stored, waiting);
    expect([syncedValue(kept, mood), kept.angerScore]).toEqual(["mine", 1]);
    expect(syncedValue(fieldsAfterSnapshot(edited, stored, idle), mood)).toBe(
      "theirs",
    );
  });
});
