import { lazy, Suspense } from "react";
import type { DevilGame } from "./game.ts";
import { useGameSlice } from "./useGame.ts";

const DevilLayer = lazy(() => import("./view/DevilLayer.tsx"));

const isOn = (s: { on: boolean }) => s.on;

/** The game's overlays; their chunk loads the first time the mode is on. */
export function DevilOverlays(props: { game: DevilGame; language: string }) {
  const on = useGameSlice(props.game, isOn);
  if (!on) return null;
  return (
    <Suspense fallback={null}>
      <DevilLayer game={props.game} language={props.language} />
    </Suspense>
  );
}
