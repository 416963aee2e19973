import { conversationText } from "../text/conversationTexts.ts";
import type { PersonaKey } from "./personaTable.ts";
import {
  APPEARANCE_ORDER,
  RANDOM_MIX,
  RANDOM_MIX_LABEL,
  SUMMON_ANIMATIONS,
  animationTextKey,
  type AnimationPreferences,
} from "./summonAnimations.ts";

/** The appearance page's blocks: one row of animation choices per persona. */
export function SummonAnimationSettings(props: {
  language: string;
  preferences: AnimationPreferences;
  onChoose: (persona: PersonaKey, animation: string) => void;
}) {
  const t = (key: string, english?: string) =>
    conversationText(key, props.language, english);
  return (
    <div className="space-y-4">
      {APPEARANCE_ORDER.map((persona) => {
        const options = [
          { id: RANDOM_MIX, label: RANDOM_MIX_LABEL },
          ...SUMMON_ANIMATIONS[persona],
        ];
        const headingId = `summon-settings-${persona}`;
        return (
          <section
            key={persona}
            aria-labelledby={headingId}
            className="card space-y-2"
          >
            <h4 id={headingId} className="font-semibold">
              {t(`persona_heading_${persona}`)}
            </h4>
            <div
              role="group"
              aria-labelledby={headingId}
              className="flex flex-wrap gap-2"
            >
              {options.map((option) => (
                <button
                  key={option.id}
                  type="button"
                  aria-pressed={props.preferences[persona] === option.id}
                  className="btn-secondary aria-pressed:bg-indigo-600 aria-pressed:text-white"
                  onClick={() => props.onChoose(persona, option.id)}
                >
                  {t(animationTextKey(option.label), option.label)}
                </button>
              ))}
            </div>
          </section>
        );
      })}
    </div>
  );
}
