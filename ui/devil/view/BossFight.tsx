import { fill, translator } from "../../foundation/i18n/translate.ts";
import type { DevilGame } from "../game.ts";
import type { DevilState } from "../state.ts";

/** The fight with Thinking: the boss to click, the two healths and the potions. */
export function BossFight(props: {
  game: DevilGame;
  state: DevilState;
  language: string;
}) {
  const t = translator(props.language);
  const { game, state } = props;
  const percent = Math.round((state.bossHealth / state.bossMax) * 100);
  const vitality = Math.round(state.vitality);
  const { absorption, regeneration } = state.wares;
  return (
    <>
      <div
        role="status"
        aria-label={t("devil_boss_health")}
        className="fixed inset-x-0 top-0 z-[41] bg-black/90 px-4 py-2 text-center text-xs font-bold text-red-200"
      >
        {t("core_logic_thinking")}:{" "}
        <span data-boss-health>
          {Math.ceil(state.bossHealth)} / {state.bossMax}
        </span>
      </div>
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="devil-boss-title"
        className="fixed inset-0 z-40 grid place-items-center bg-red-950/85 p-6 text-center text-red-50"
      >
        <div className="w-full max-w-md space-y-4">
          <h2 id="devil-boss-title" className="text-2xl font-black">
            Thinking - Logic Core
          </h2>
          <button
            type="button"
            data-boss
            aria-describedby="devil-boss-percent"
            className="devil-boss mx-auto block rounded-full bg-black p-10 text-7xl shadow-[0_0_60px_rgba(239,68,68,0.9)] active:scale-95"
            onClick={() => game.clickBoss()}
          >
            <span aria-hidden="true">🧠</span>
            <span className="sr-only">Thinking</span>
          </button>
          <p id="devil-boss-percent" className="text-xl font-black">
            {percent}%
          </p>
          <p className="text-sm">Click to suppress logical sub-routines</p>
          <div>
            <p className="text-xs font-bold uppercase">Your Logic Health</p>
            <p data-logic-health className="text-lg font-black">
              {vitality}%
            </p>
          </div>
          {absorption + regeneration > 0 ? (
            <div className="flex justify-center gap-2">
              <button
                type="button"
                className="btn-secondary"
                disabled={absorption === 0}
                onClick={() => game.usePotion("absorption", true)}
              >
                {fill(t("potion_absorb"), { n: absorption })}
              </button>
              <button
                type="button"
                className="btn-secondary"
                disabled={regeneration === 0}
                onClick={() => game.usePotion("regeneration", true)}
              >
                {fill(t("potion_regen"), { n: regeneration })}
              </button>
            </div>
          ) : (
            <p className="text-xs italic">No potions left in runtime memory</p>
          )}
        </div>
      </div>
    </>
  );
}
