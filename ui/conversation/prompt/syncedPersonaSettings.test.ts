// The persona settings through the account's real synced-field handling.
import { act, renderHook } from "@testing-library/react";
import { describe, expect, test } from "vitest";
import {
  createAccountStore,
  initialAccountState,
} from "../../account/accountState.ts";
import {
  defaultSyncedFields,
  fieldsAfterSnapshot,
  registerSyncedField,
  storedSyncedFields,
  syncedValue,
} from "../../account/syncedFields.ts";
import { DEFAULT_PERSONA_SETTINGS } from "./personaSettings.ts";
import {
  PERSONA_SETTINGS_FIELD,
  useAccountPersonaSettings,
} from "./syncedPersonaSettings.ts";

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

describe("the account's persona settings as the workspace reads them", () => {
  test("an edit changes one field, waits for the sync, and every record carries the badges", () => {
    const store = createAccountStore(initialAccountState(false));
    const { result } = renderHook(() => useAccountPersonaSettings(store));
    expect(result.current.settings).toBe(DEFAULT_PERSONA_SETTINGS);

    act(() => result.current.edit("grok", "tone", "stoic"));
    expect(result.current.settings.grok).toEqual({
      ...DEFAULT_PERSONA_SETTINGS.grok,
      tone: "stoic",
    });
    expect(store.get().localEditWaiting).toBe(true);

    act(() =>
      store.set((s) => ({ fields: { ...s.fields, badges: ["welcome"] } })),
    );
    expect(result.current.settings.flash?.unlockedBadges).toEqual(["welcome"]);
    expect(result.current.settings.grok?.tone).toBe("stoic");
    // The badges are laid over when read, never written into the map.
    expect(
      syncedValue(store.get().fields, PERSONA_SETTINGS_FIELD).grok,
    ).not.toHaveProperty("unlockedBadges");
  });
});
