import { useEffect, useRef } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { DevilGame } from "../game.ts";
import type { Stalker } from "../state.ts";

/** "CLICK HIM!": the stalker drains vitality until clicked away. */
export function StalkerOverlay(props: {
  game: DevilGame;
  stalker: Stalker;
  language: string;
}) {
  const t = translator(props.language);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  const { clicks, required } = props.stalker;
  return (
    <div
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="devil-stalker-title"
      className="devil-stalker fixed inset-0 z-[44] grid place-items-center bg-black/90 p-6 text-center text-red-100"
    >
      <div className="space-y-4">
        <button
          ref={button}
          type="button"
          className="mx-auto block rounded-full bg-red-900 p-10 text-7xl shadow-[0_0_40px_rgba(220,38,38,0.9)] active:scale-95"
          aria-describedby="devil-stalker-progress"
          onClick={() => props.game.clickStalker()}
        >
          <span aria-hidden="true">🔪</span>
          <span id="devil-stalker-title" className="block text-2xl font-black">
            CLICK HIM!
          </span>
        </button>
        <p className="text-sm italic">{t("resistance_futile")}</p>
        <div
          id="devil-stalker-progress"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={required}
          aria-valuenow={clicks}
          aria-valuetext={`${clicks} / ${required}`}
          className="mx-auto h-3 w-64 overflow-hidden rounded bg-red-950"
        >
          <div
            className="h-full bg-red-500"
            style={{ width: `${(clicks / Math.max(1, required)) * 100}%` }}
          />
        </div>
        <p className="font-mono text-xs">
          {clicks} / {required}
        </p>
      </div>
    </div>
  );
}
