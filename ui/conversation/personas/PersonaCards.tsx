import { conversationText } from "../text/conversationTexts.ts";
import { PersonaIcon } from "./PersonaIcon.tsx";
import { PERSONA_ORDER, PERSONAS, type PersonaKey } from "./personaTable.ts";
import type { SummonState } from "./summoner.ts";

/**
 * The persona cards of the home and new-chat screens. While flash cools down
 * its card is greyed, cannot be pressed and shows the counter.
 */
export function PersonaCards(props: {
  screen: "home" | "newChat";
  language: string;
  summons: SummonState;
  onPick: (persona: PersonaKey) => void;
}) {
  const t = (key: string) => conversationText(key, props.language);
  return (
    <ul className="grid gap-3 sm:grid-cols-2 lg:grid-cols-5">
      {PERSONA_ORDER.map((key) => {
        const persona = PERSONAS[key];
        const coolingDown = key === "flash" && props.summons.flashCooldown > 0;
        const title =
          props.screen === "newChat" && key === "random"
            ? t("card_random_label")
            : persona.name;
        return (
          <li key={key}>
            <button
              type="button"
              disabled={coolingDown}
              aria-describedby={`persona-card-text-${key}`}
              className={`choice-card flex w-full flex-col items-start gap-2 text-left ${coolingDown ? "opacity-40 grayscale" : ""}`}
              style={{ borderColor: persona.accent }}
              onClick={() => props.onPick(key)}
            >
              <span className="flex items-center gap-2">
                <PersonaIcon
                  persona={key}
                  size="large"
                  animation={props.summons.playing[key]}
                />
                <span>
                  <span className="block font-semibold">{title}</span>
                  <span className="block text-xs text-slate-500 dark:text-slate-400">
                    {persona.realName}
                  </span>
                </span>
                {coolingDown ? (
                  <span className="ml-auto text-sm font-mono">
                    {`${props.summons.flashCooldown}s`}
                  </span>
                ) : null}
              </span>
              <span
                id={`persona-card-text-${key}`}
                className="text-sm text-slate-600 dark:text-slate-300"
              >
                {t(`card_${key}_text`)}
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
