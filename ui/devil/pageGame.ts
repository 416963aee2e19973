/**
 * The window's one game, over the host the shell gives it. It joins the
 * per-account reset: a change of signed-in account ends the run.
 */
import { registerAccountReset } from "../account/accountReset.ts";
import { DevilGame, type DevilHost, type DevilOptions } from "./game.ts";

let game: DevilGame | null = null;

export function pageDevilGame(
  host: () => DevilHost,
  options?: DevilOptions,
): DevilGame {
  if (game) return game;
  const created = new DevilGame(host(), options);
  registerAccountReset("devilMode", () => created.switchOff("account"));
  game = created;
  return created;
}
