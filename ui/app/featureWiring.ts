/**
 * What one feature hands another through the shell, set up once before the
 * account session starts: the shell is the only place that knows them all.
 */
import { registerSyncedField } from "../account/index.ts";
import { PERSONA_SETTINGS_FIELD } from "../conversation/prompt/syncedPersonaSettings.ts";

export function wireFeatures(): void {
  registerSyncedField(PERSONA_SETTINGS_FIELD);
}
