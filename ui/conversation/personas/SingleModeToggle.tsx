import { conversationText } from "../text/conversationTexts.ts";
import { modeToggleTextKey } from "./pickers.ts";
import { useGlow } from "./useGlow.ts";

/** The composer's switch between multi- and single-persona mode. */
export function SingleModeToggle(props: {
  singleMode: boolean;
  language: string;
  onToggle: () => void;
}) {
  const [glowOn, flashGlow] = useGlow();
  const label = conversationText(
    modeToggleTextKey(props.singleMode),
    props.language,
  );
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={props.singleMode}
      className={`btn-secondary ${glowOn ? "persona-glow" : ""}`}
      onClick={() => {
        props.onToggle();
        flashGlow();
      }}
    >
      <span aria-hidden="true">{props.singleMode ? "👤" : "👥"}</span>
    </button>
  );
}
