import { translator } from "../foundation/i18n/translate.ts";
import type { DevilGame } from "./game.ts";
import { useGameSlice } from "./useGame.ts";

const isOn = (s: { on: boolean }) => s.on;

/** The Nightmare Eye: a double press switches devil mode on or off. */
export function NightmareEye(props: { game: DevilGame; language: string }) {
  const t = translator(props.language);
  const on = useGameSlice(props.game, isOn);
  return (
    <button
      type="button"
      aria-pressed={on}
      title={t("devil_eye_title")}
      data-nightmare-eye
      className={`rounded-full px-3 py-1 text-xs font-black tracking-wide uppercase ${
        on
          ? "animate-pulse bg-red-700 text-white shadow-[0_0_12px_rgba(220,38,38,0.8)]"
          : "bg-slate-800 text-slate-200 hover:bg-slate-700"
      }`}
      onClick={() => props.game.pressEye()}
    >
      <span aria-hidden="true">👁️ </span>
      {on ? t("nightmare_on") : t("devil_off")}
    </button>
  );
}
