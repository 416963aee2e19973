import "./summon.css";
import { PERSONAS, type PersonaKey } from "./personaTable.ts";
import { summonClass } from "./summonMotion.ts";

/** The persona's pictogram in its coloured tile, playing a summon animation when given one. */
export function PersonaIcon(props: {
  persona: PersonaKey;
  animation?: string | undefined;
  size?: "small" | "large";
}) {
  const persona = PERSONAS[props.persona];
  const size =
    props.size === "large" ? "h-12 w-12 text-2xl" : "h-8 w-8 text-base";
  return (
    <span
      aria-hidden="true"
      title={persona.name}
      className={`inline-flex shrink-0 items-center justify-center rounded-xl border ${size} ${persona.color}`}
    >
      <span
        className={`inline-block ${summonClass(props.animation)}`}
        data-animation={props.animation}
      >
        {persona.icon}
      </span>
    </span>
  );
}
