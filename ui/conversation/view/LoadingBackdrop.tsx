import type { CSSProperties } from "react";
import { PERSONAS, type PersonaKey } from "../personas/personaTable.ts";

type Look = "glow" | "ring" | "grid" | "blur" | "pen" | "bars" | "flicker";

const LOOKS: Readonly<Record<PersonaKey, Look | "spinner">> = {
  flash: "glow",
  pro: "ring",
  thinking: "grid",
  chatgpt: "blur",
  copilot: "pen",
  deepseek: "bars",
  claude: "pen",
  llama: "bars",
  grok: "flicker",
  random: "spinner",
};

/** The animated backdrop of a reply card that is still waiting. */
export function LoadingBackdrop(props: { persona: PersonaKey }) {
  const look = LOOKS[props.persona];
  const style = { "--accent": PERSONAS[props.persona].accent } as CSSProperties;
  const cells = look === "grid" ? 9 : look === "bars" ? 3 : 0;
  return (
    <div
      aria-hidden="true"
      data-backdrop={look}
      className={`loading-backdrop backdrop-${look}`}
      style={style}
    >
      {Array.from({ length: cells }, (_, i) => (
        <span key={i} />
      ))}
    </div>
  );
}
