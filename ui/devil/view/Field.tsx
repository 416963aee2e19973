import { translator } from "../../foundation/i18n/translate.ts";
import type { DevilGame } from "../game.ts";
import { INVENTORY, type DevilState } from "../state.ts";

const at = (x: number, y: number) => ({ left: `${x}%`, top: `${y}%` });

/** Souls and items where they wander, and the potions outside a fight. */
export function Field(props: {
  game: DevilGame;
  state: DevilState;
  language: string;
}) {
  const t = translator(props.language);
  const { game, state } = props;
  const helping = state.step >= 3;
  const { absorption, regeneration } = state.wares;
  return (
    <>
      {state.souls.map((soul) => (
        <button
          key={soul.id}
          type="button"
          data-soul={soul.id}
          className="fixed z-30 -translate-x-1/2 -translate-y-1/2 rounded-full border border-violet-400 bg-violet-950/90 px-3 py-2 text-xs font-bold text-violet-100 shadow-[0_0_16px_rgba(167,139,250,0.7)]"
          style={at(soul.x, soul.y)}
          onClick={() => game.helpSoul(soul.id)}
        >
          <span aria-hidden="true" className="devil-soul inline-block">
            👻
          </span>{" "}
          {t("hungry_soul")}
          {helping ? (
            <span className="ml-2 rounded bg-violet-500 px-1.5 py-0.5 text-white">
              Help
            </span>
          ) : null}
        </button>
      ))}
      {state.items.map((item) => (
        <button
          key={item.id}
          type="button"
          data-item={item.kind}
          className="fixed z-30 -translate-x-1/2 -translate-y-1/2 rounded-lg border border-amber-400 bg-amber-950/90 px-2 py-1 text-xs font-bold text-amber-100"
          style={at(item.x, item.y)}
          onClick={() => game.collectItem(item.id)}
        >
          {item.kind === "valuable" ? INVENTORY.shiny : INVENTORY.scrap}
        </button>
      ))}
      {!state.bossFight && absorption + regeneration > 0 ? (
        <div
          role="group"
          aria-label={t("devil_potions")}
          className="fixed bottom-24 left-3 z-30 flex gap-2"
        >
          {absorption > 0 ? (
            <button
              type="button"
              title={`${t("absorb_label")} (${absorption})`}
              aria-label={`${t("absorb_label")} (${absorption})`}
              className="rounded-full bg-sky-700 px-3 py-2 text-xs font-black text-white"
              onClick={() => game.usePotion("absorption", false)}
            >
              AB
            </button>
          ) : null}
          {regeneration > 0 ? (
            <button
              type="button"
              title={`${t("regen_label")} (${regeneration})`}
              aria-label={`${t("regen_label")} (${regeneration})`}
              className="rounded-full bg-emerald-700 px-3 py-2 text-xs font-black text-white"
              onClick={() => game.usePotion("regeneration", false)}
            >
              RE
            </button>
          ) : null}
        </div>
      ) : null}
    </>
  );
}
