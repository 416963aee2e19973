import { useState, type KeyboardEvent } from "react";
import { PersonaIcon } from "./PersonaIcon.tsx";
import {
  PERSONA_ORDER,
  PERSONAS,
  highlightColor,
  type PersonaKey,
} from "./personaTable.ts";
import { useGlow } from "./useGlow.ts";

/**
 * The composer's persona row in single-persona mode. Arrow keys move between
 * the buttons; Enter or Space picks.
 */
export function PersonaSelectorRow(props: {
  selected: PersonaKey;
  onPick: (persona: PersonaKey) => void;
  label: string;
}) {
  const [glowing, setGlowing] = useState<PersonaKey | null>(null);
  const [glowOn, flashGlow] = useGlow();

  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    const step =
      event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0) return;
    const buttons = Array.from(
      event.currentTarget.querySelectorAll<HTMLButtonElement>("button"),
    );
    const index = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const next = buttons[(index + step + buttons.length) % buttons.length];
    next?.focus();
    event.preventDefault();
  };

  return (
    <div
      role="group"
      aria-label={props.label}
      className="flex flex-wrap gap-1"
      onKeyDown={moveFocus}
    >
      {PERSONA_ORDER.map((key) => {
        const selected = key === props.selected;
        return (
          <button
            key={key}
            type="button"
            title={PERSONAS[key].name}
            aria-label={PERSONAS[key].name}
            aria-pressed={selected}
            tabIndex={selected ? 0 : -1}
            className={`rounded-xl p-1 ${glowing === key && glowOn ? "persona-glow" : ""}`}
            style={
              selected ? { backgroundColor: highlightColor(key) } : undefined
            }
            onClick={() => {
              props.onPick(key);
              setGlowing(key);
              flashGlow();
            }}
          >
            <PersonaIcon persona={key} />
          </button>
        );
      })}
    </div>
  );
}
