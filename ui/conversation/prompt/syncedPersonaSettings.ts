/**
 * The persona settings as a synced account field: they follow the account
 * across devices, and a local edit stays until the debounced sync wrote it.
 */
import type { SyncedField } from "../../account/syncedFields.ts";
import {
  DEFAULT_PERSONA_SETTINGS,
  applyDeliveredSettings,
  type PersonaSettingsMap,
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
