// The persona settings through the account's real synced-field handling.
import { describe, expect, test } from "vitest";
import {
  defaultSyncedFields,
  fieldsAfterSnapshot,
  registerSyncedField,
  storedSyncedFields,
  syncedValue,
} from "../../account/syncedFields.ts";
import { DEFAULT_PERSONA_SETTINGS } from "./personaSettings.ts";
import { PERSONA_SETTINGS_FIELD } from "./syncedPersonaSettings.ts";

registerSyncedField(PERSONA_SETTINGS_FIELD);
const options = { localEditWaiting: false, badgeResetPending: false };
const grok = { responseLength: "long", emojiUsage: "none", tone: "stoic" };

describe("persona settings as a synced account field", () => {
  test("default, stored, and a malformed stored value read as the defaults", () => {
    const read = (data: Record<string, unknown>) =>
      syncedValue(storedSyncedFields(data), PERSONA_SETTINGS_FIELD);
    expect(syncedValue(defaultSyncedFields(), PERSONA_SETTINGS_FIELD)).toBe(
      DEFAULT_PERSONA_SETTINGS,
    );
    expect(read({ personaSettings: { grok } })).toEqual({
      ...DEFAULT_PERSONA_SETTINGS,
      grok,
    });
    expect(read({ personaSettings: "garbage" })).toEqual(
      DEFAULT_PERSONA_SETTINGS,
    );
  });

  test("a snapshot replaces them unless a local edit waits to be written", () => {
    const local = {
      ...defaultSyncedFields(),
      personaSettings: { grok: { ...grok, tone: "quirky" } },
    };
    const data = { personaSettings: { grok } };
    const after = (localEditWaiting: boolean) =>
      syncedValue(
        fieldsAfterSnapshot(local, data, { ...options, localEditWaiting }),
        PERSONA_SETTINGS_FIELD,
      );
    expect(after(false).grok).toEqual(grok);
    expect(after(true).grok?.tone).toBe("quirky");
  });
});
