import { useCallback, useEffect, useRef, useState } from "react";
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

export interface PersonaSettingsState {
  readonly settings: PersonaSettingsMap;
  /** True from a local edit until the account record sync has written it. */
  readonly locallyEdited: boolean;
  edit(persona: PersonaKey, field: EditableField, value: string): void;
  /** The account record sync calls this after a successful write. */
  markSaved(): void;
}

/**
 * The workspace's persona settings map: the defaults for every new account,
 * replaced by the account record's `personaSettings` when it arrives (unless
 * an unsaved local edit is newer), and given the account's badge list
 * whenever that changes. Saving is the account record sync's job.
 */
export function usePersonaSettings(account: {
  /** Changes whenever the signed-in account changes (id and anonymity). */
  userKey: string | null;
  /** The delivered account record's `personaSettings` field (undefined before delivery). */
  delivered: unknown;
  badges: readonly string[] | undefined;
}): PersonaSettingsState {
  const [settings, setSettings] = useState<PersonaSettingsMap>(
    DEFAULT_PERSONA_SETTINGS,
  );
  const edited = useRef(false);
  const [locallyEdited, setLocallyEdited] = useState(false);

  useEffect(() => {
    edited.current = false;
    setLocallyEdited(false);
    setSettings(DEFAULT_PERSONA_SETTINGS);
  }, [account.userKey]);

  useEffect(() => {
    setSettings((now) =>
      applyDeliveredSettings(now, account.delivered, edited.current),
    );
  }, [account.delivered]);

  useEffect(() => {
    if (account.badges) setSettings((now) => withBadges(now, account.badges!));
  }, [account.badges]);

  const edit = useCallback(
    (persona: PersonaKey, field: EditableField, value: string) => {
      edited.current = true;
      setLocallyEdited(true);
      setSettings((now) =>
        withField(
          now,
          persona,
          field,
          value as NonNullable<PersonaSettingsRecord[typeof field]>,
        ),
      );
    },
    [],
  );
  const markSaved = useCallback(() => {
    edited.current = false;
    setLocallyEdited(false);
  }, []);

  return { settings, locallyEdited, edit, markSaved };
}
