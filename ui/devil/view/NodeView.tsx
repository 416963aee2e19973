import { useEffect, useRef } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { DevilGame } from "../game.ts";
import type { DevilState } from "../state.ts";
import { TRADE_GOODS, WARES, type TradeGood } from "../wares.ts";

const GOODS: readonly TradeGood[] = ["scrap", "shiny"];

/** The Thinking Node: wares for emeralds, trade goods, and the way out. */
export function NodeView(props: {
  game: DevilGame;
  state: DevilState;
  language: string;
}) {
  const t = translator(props.language);
  const { game, state } = props;
  const exit = useRef<HTMLButtonElement>(null);
  useEffect(() => exit.current?.focus(), []);
  return (
    <div className="fixed inset-0 z-[43] grid place-items-center bg-black/80 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="devil-node-title"
        className="w-full max-w-lg space-y-4 rounded-2xl border border-emerald-700 bg-slate-950 p-5 text-emerald-50"
        onKeyDown={(event) => {
          if (event.key === "Escape") game.exitNode();
        }}
      >
        <header className="flex items-start justify-between gap-3">
          <div>
            <h2 id="devil-node-title" className="text-xl font-black">
              Thinking Node
            </h2>
            <p className="text-sm text-emerald-300">{t("reality_exchange")}</p>
          </div>
          <p data-node-emeralds className="font-bold">
            💎 {state.emeralds}
          </p>
        </header>
        <ul className="space-y-2">
          {WARES.map((ware) => {
            const available = ware.available(state.wares);
            return (
              <li key={ware.id}>
                <button
                  type="button"
                  data-ware={ware.id}
                  className="flex w-full items-center justify-between rounded-lg border border-emerald-800 px-3 py-2 text-left text-sm enabled:hover:bg-emerald-900 disabled:opacity-50"
                  disabled={!available || state.emeralds < ware.cost}
                  onClick={() => game.buy(ware.id)}
                >
                  <span>{ware.label}</span>
                  <span className="font-bold">
                    {available ? `${ware.cost} 💎` : "Owned"}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
        <section aria-labelledby="devil-trade-title" className="space-y-2">
          <h3 id="devil-trade-title" className="text-sm font-bold uppercase">
            Trade Goods
          </h3>
          <div className="flex gap-2">
            {GOODS.map((good) => {
              const entry = TRADE_GOODS[good];
              return (
                <button
                  key={good}
                  type="button"
                  className="btn-secondary"
                  disabled={!state.inventory.includes(entry.gives)}
                  onClick={() => game.trade(good)}
                >
                  {entry.label} (+{entry.emeralds} 💎)
                </button>
              );
            })}
          </div>
        </section>
        <button
          ref={exit}
          type="button"
          className="btn-primary w-full"
          onClick={() => game.exitNode()}
        >
          Exit Node
        </button>
      </div>
    </div>
  );
}
