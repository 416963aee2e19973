/**
 * Everything devil mode draws over the workspace while it is on: the HUD,
 * the glitch, souls and items, the stalker, the fights, the node, the
 * portal, the pause and the death line. A lazy chunk of its own; it reads
 * the game's store, so a tick re-renders this layer and nothing else.
 */
import { GlitchFlash } from "../../foundation/effects/GlitchFlash.tsx";
import type { DevilGame } from "../game.ts";
import { DEVIL_GLITCH_TEXTS } from "../texts.ts";
import { useGameState } from "../useGame.ts";
import { BossFight } from "./BossFight.tsx";
import "./devil.css";
import { Field } from "./Field.tsx";
import { Hud } from "./Hud.tsx";
import { NodeView } from "./NodeView.tsx";
import { DeathLine, PauseOverlay } from "./PauseOverlay.tsx";
import { Portal } from "./Portal.tsx";
import { StalkerOverlay } from "./StalkerOverlay.tsx";

export default function DevilLayer(props: {
  game: DevilGame;
  language: string;
}) {
  const { game, language } = props;
  const state = useGameState(game);
  if (!state.on) return null;
  return (
    <div className="devil-layer" data-devil-layer>
      <Hud state={state} language={language} />
      <GlitchFlash on={state.glitch} texts={DEVIL_GLITCH_TEXTS} />
      <Field game={game} state={state} language={language} />
      {state.bossFight ? (
        <BossFight game={game} state={state} language={language} />
      ) : null}
      {state.stalker.active ? (
        <StalkerOverlay
          game={game}
          stalker={state.stalker}
          language={language}
        />
      ) : null}
      {state.nodeOpen ? (
        <NodeView game={game} state={state} language={language} />
      ) : null}
      {state.portalOpen ? <Portal game={game} language={language} /> : null}
      {state.pauseShow !== null ? (
        <PauseOverlay show={state.pauseShow} />
      ) : null}
      {state.deathLine !== null ? <DeathLine line={state.deathLine} /> : null}
    </div>
  );
}
