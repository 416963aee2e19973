/**
 * The persona settings as a synced account field: they follow the account
 * across devices, and a local edit stays until the debounced sync wrote it.
 */
import { useCallback, useMemo, useSyncExternalStore } from "react";
import {
  changeSyncedField,
  type AccountStore,
} from "../../account/accountState.ts";
import { syncedValue, type SyncedField } from "../../account/syncedFields.ts";
import type { PersonaKey } from "../personas/personaTable.ts";
import {
  DEFAULT_PERSONA_SETTINGS,
  applyDeliveredSettings,
  withBadges,
  withField,
  type EditableField,
  type PersonaSettingsMap,
  type PersonaSettingsRecord,
} from "./personaSettings.ts";

export const PERSONA_SETTINGS_FIELD: SyncedField<PersonaSettingsMap> = {
  name: "personaSettings",
  initial: DEFAULT_PERSONA_SETTINGS,
  decode: (stored) =>
    stored === undefined
      ? undefined
      : applyDeliveredSettings(DEFAULT_PERSONA_SETTINGS, stored, false),
  keepsLocalEdit: true,
};

const noChanges = () => () => {};
const NO_BADGES: readonly string[] = [];

export interface AccountPersonaSettings {
  /** What every send uses: the account's map, each record with its badge list. */
  readonly settings: PersonaSettingsMap;
  /** The editor changed one field of one persona (synced after the debounce). */
  edit(persona: PersonaKey, field: EditableField, value: string): void;
}

/**
 * The signed-in account's persona settings. The badge list is laid over
 * every record when read, so a send always carries the badges the account
 * has now; without an account the defaults stand.
 */
export function useAccountPersonaSettings(
  store: AccountStore | undefined,
): AccountPersonaSettings {
  const stored = useSyncExternalStore(store?.subscribe ?? noChanges, () =>
    store
      ? syncedValue(store.get().fields, PERSONA_SETTINGS_FIELD)
      : DEFAULT_PERSONA_SETTINGS,
  );
  const badges = useSyncExternalStore(
    store?.subscribe ?? noChanges,
    () => store?.get().fields.badges ?? NO_BADGES,
  );
  const settings = useMemo(
    () => (badges.length > 0 ? withBadges(stored, badges) : stored),
    [stored, badges],
  );
  const edit = useCallback(
    (persona: PersonaKey, field: EditableField, value: string) => {
      if (!store) return;
      const now = syncedValue(store.get().fields, PERSONA_SETTINGS_FIELD);
      changeSyncedField(
        store,
        PERSONA_SETTINGS_FIELD,
        withField(
          now,
          persona,
          field,
          value as NonNullable<PersonaSettingsRecord[typeof field]>,
        ),
      );
    },
    [store],
  );
  return { settings, edit };
}
