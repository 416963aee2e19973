/**
 * Devil mode wired into the workspace: the window's game over the account,
 * the age warden, badges and discoveries, and what the workspace takes from
 * it (the mode for summons, the quick replies, the story's pipeline seams,
 * the Nightmare Eye and the overlays).
 */
import { useMemo, type ReactNode } from "react";
import { pageAccount } from "../account/index.ts";
import type { AgeWarden } from "../account/age/ageWarden.ts";
import {
  awardBadge,
  pageDiscoveries,
  recordDiscovery,
} from "../companion/index.ts";
import {
  DevilOverlays,
  NightmareEye,
  devilPipelineSeams,
  pageDevilGame,
  useDevilMode,
  useDevilQuickReplies,
  type DevilGame,
} from "../devil/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import {
  mobileShellApp,
  onShellAppState,
} from "../foundation/platform/mobileShellApp.ts";
import type {
  WorkspaceActions,
  WorkspaceProps,
} from "../workspace/Workspace.tsx";

/** The window's game; the age dialog opens through `warden`. */
export function pageDevil(warden: AgeWarden): DevilGame {
  return pageDevilGame(() => {
    const discoveries = pageDiscoveries();
    return {
      isGuest: () => pageAccount().store.get().user?.isAnonymous !== false,
      ageGroup: () => warden.get().group,
      onAgeChange: (listener) => warden.subscribe(listener),
      askAge: () => warden.askAge(),
      awardBadge,
      recordDiscovery,
      discoveryShowing: () => discoveries.get().announcing !== null,
      onDiscoveryChange: (listener) => discoveries.subscribe(listener),
      notify: (notice) => void notices.show(notice),
      reload: () => window.location.reload(),
      onAppState: (listener) => {
        const shell = mobileShellApp();
        return shell ? onShellAppState(shell, listener) : () => {};
      },
    };
  });
}

export interface DevilWiring {
  /** Props for the workspace: the mode, quick replies and the story's seams. */
  readonly workspace: Pick<
    WorkspaceProps,
    "devilMode" | "quickReplies" | "pipelineSeams"
  >;
  readonly eye: ReactNode;
  readonly overlay: (actions: WorkspaceActions) => ReactNode;
}

/** What the workspace takes from the game; nothing without one. */
export function useDevilWiring(
  game: DevilGame | null,
  language: string,
): DevilWiring {
  const on = useDevilMode(game);
  const quickReplies = useDevilQuickReplies(game);
  const seams = useMemo(() => (game ? devilPipelineSeams(game) : {}), [game]);
  return {
    workspace: { devilMode: on, quickReplies, pipelineSeams: seams },
    eye: game ? <NightmareEye game={game} language={language} /> : null,
    overlay: () =>
      game ? <DevilOverlays game={game} language={language} /> : null,
  };
}
