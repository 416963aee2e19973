import { fill, translator } from "../../foundation/i18n/translate.ts";
import { phaseOf, type DevilState } from "../state.ts";

/** Vitality, the phase, the objective, emeralds and inventory (top right). */
export function Hud(props: { state: DevilState; language: string }) {
  const t = translator(props.language);
  const { state } = props;
  const vitality = Math.round(state.vitality);
  return (
    <aside
      aria-label={t("devil_status")}
      className="devil-hud pointer-events-none fixed top-32 right-3 z-30 w-56 space-y-2 rounded-xl border border-red-800 bg-black/85 p-3 text-xs text-red-100 shadow-lg"
    >
      <div>
        <div className="flex justify-between font-bold uppercase">
          <span>{t("vitality")}</span>
          <span data-vitality>{vitality}%</span>
        </div>
        <div
          role="meter"
          aria-label={t("vitality")}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={vitality}
          className="mt-1 h-2 overflow-hidden rounded bg-red-950"
        >
          <div
            className={`h-full bg-red-500 ${vitality < 30 ? "devil-pulse" : ""}`}
            style={{ width: `${vitality}%` }}
          />
        </div>
      </div>
      <div>
        <p className="font-bold uppercase">{t("devil_mode_objective")}</p>
        <p className="text-red-300">
          {fill(t("devil_mode_phase"), { n: phaseOf(state.step) })}
        </p>
        <p data-objective className="font-semibold text-white">
          {state.objective}
        </p>
      </div>
      {state.emeralds > 0 ? <p data-emeralds>💎 {state.emeralds}</p> : null}
      {state.inventory.length > 0 ? (
        <ul aria-label={t("devil_inventory")} className="space-y-0.5">
          {state.inventory.map((entry, i) => (
            <li key={`${entry}-${i}`}>{entry}</li>
          ))}
        </ul>
      ) : null}
    </aside>
  );
}
