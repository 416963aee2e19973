import type { ReactNode } from "react";
import type { SettingsTab } from "../foundation/preferences/settingsTabs.ts";
import type { PersonaKey } from "./personas/personaTable.ts";
import { SummonAnimationSettings } from "./personas/SummonAnimationSettings.tsx";
import type { AnimationPreferences } from "./personas/summonAnimations.ts";
import { PersonaSettingsEditor } from "./prompt/PersonaSettingsEditor.tsx";
import type {
  EditableField,
  PersonaSettingsMap,
} from "./prompt/personaSettings.ts";

/** What the conversation engine adds to the settings panel (its `tabContent`). */
export function conversationSettingsTabs(props: {
  language: string;
  personaSettings: PersonaSettingsMap;
  onPersonaSetting: (
    persona: PersonaKey,
    field: EditableField,
    value: string,
  ) => void;
  animations: AnimationPreferences;
  onAnimation: (persona: PersonaKey, animation: string) => void;
}): Partial<Record<SettingsTab, ReactNode>> {
  return {
    personas: (
      <PersonaSettingsEditor
        language={props.language}
        settings={props.personaSettings}
        onChange={props.onPersonaSetting}
      />
    ),
    appearance: (
      <SummonAnimationSettings
        language={props.language}
        preferences={props.animations}
        onChoose={props.onAnimation}
      />
    ),
  };
}
