import { PersonaIcon } from "../personas/PersonaIcon.tsx";
import {
  PERSONA_ORDER,
  PERSONAS,
  editorTitle,
  type PersonaKey,
} from "../personas/personaTable.ts";
import { conversationText } from "../text/conversationTexts.ts";
import {
  EMOJI_USAGES,
  RESPONSE_LENGTHS,
  TONES,
  shownValue,
  type EditableField,
  type PersonaSettingsMap,
} from "./personaSettings.ts";

const ROWS: readonly {
  field: EditableField;
  labelKey: string;
  values: readonly string[];
  valueKey: (value: string) => string;
}[] = [
  {
    field: "responseLength",
    labelKey: "response_length",
    values: RESPONSE_LENGTHS,
    valueKey: (v) => `resp_len_${v}`,
  },
  {
    field: "emojiUsage",
    labelKey: "emoji_usage",
    values: EMOJI_USAGES,
    valueKey: (v) => `emoji_use_${v}`,
  },
  {
    field: "tone",
    labelKey: "behavior_tone",
    values: TONES,
    valueKey: (v) => `tone_${v}`,
  },
];

/**
 * The settings page "personas": three rows of choices per persona. A press
 * reports the one field changed; the owner updates the map and marks it
 * locally edited.
 */
export function PersonaSettingsEditor(props: {
  language: string;
  settings: PersonaSettingsMap;
  onChange: (persona: PersonaKey, field: EditableField, value: string) => void;
}) {
  const t = (key: string) => conversationText(key, props.language);
  return (
    <div className="space-y-4">
      <header>
        <h4 className="text-lg font-semibold">
          {t("settings_ai_personality_node")}
        </h4>
        <p className="text-sm text-slate-500 dark:text-slate-400">
          {t("settings_tune_behavioral")}
        </p>
      </header>
      {PERSONA_ORDER.map((persona) => {
        const headingId = `persona-settings-${persona}`;
        return (
          <section
            key={persona}
            aria-labelledby={headingId}
            className="card space-y-3"
          >
            <div className="flex items-center gap-3">
              <PersonaIcon persona={persona} />
              <div>
                <h5 id={headingId} className="font-semibold">
                  {editorTitle(persona)}
                </h5>
                <p className="text-xs text-slate-500 dark:text-slate-400">
                  {PERSONAS[persona].realName}
                </p>
              </div>
            </div>
            {ROWS.map((row) => {
              const current = shownValue(props.settings, persona, row.field);
              const rowLabel = `${editorTitle(persona)}: ${t(row.labelKey)}`;
              return (
                <div key={row.field} className="space-y-1">
                  <span
                    className="block text-sm font-medium"
                    aria-hidden="true"
                  >
                    {t(row.labelKey)}
                  </span>
                  <div
                    role="group"
                    aria-label={rowLabel}
                    className="flex flex-wrap gap-2"
                  >
                    {row.values.map((value) => (
                      <button
                        key={value}
                        type="button"
                        aria-pressed={current === value}
                        className="btn-secondary aria-pressed:bg-indigo-600 aria-pressed:text-white"
                        onClick={() =>
                          props.onChange(persona, row.field, value)
                        }
                      >
                        {t(row.valueKey(value))}
                      </button>
                    ))}
                  </div>
                </div>
              );
            })}
          </section>
        );
      })}
    </div>
  );
}
