/**
 * Devil mode: the horror game played in the workspace. The shell makes the
 * window's game with `pageDevilGame` (over a host of the account, the age
 * warden, badges and discoveries), hands `devilPipelineSeams` to the send
 * pipeline, shows `NightmareEye` on the Chaos Mode page and
 * `DevilOverlays` over the workspace, and reads the mode with
 * `useDevilMode`.
 */
export type { DevilGame } from "./game.ts";
export { DevilOverlays } from "./DevilOverlays.tsx";
export { NightmareEye } from "./NightmareEye.tsx";
export { pageDevilGame } from "./pageGame.ts";
export { devilPipelineSeams } from "./seams.ts";
export { useDevilMode, useDevilQuickReplies } from "./useGame.ts";
