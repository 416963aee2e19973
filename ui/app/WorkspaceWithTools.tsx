/**
 * The workspace with the tool cards, attachments and reply votes plugged
 * into its send pipeline and view, the daily page (a lazy chunk of its own,
 * with its content tables) and the captcha gauntlet on the Chaos Mode page.
 */
import { lazy, Suspense } from "react";
import { ChaosScreen } from "../companion/index.ts";
import { translate } from "../foundation/i18n/translate.ts";
import {
  attachmentPipelineSeams,
  useAttachmentSeam,
} from "../conversation/attachments/index.ts";
import {
  useReplyVotes,
  type VoteStore,
} from "../conversation/feedback/index.ts";
import { GauntletLauncher } from "../daily/gauntlet/GauntletLauncher.tsx";
import type { DevilGame } from "../devil/index.ts";
import { useToolCards } from "../tools/toolCards.tsx";
import { Workspace, type WorkspaceProps } from "../workspace/Workspace.tsx";
import { useDevilWiring } from "./devilWiring.tsx";

const DailyScreen = lazy(() => import("../daily/DailyScreen.tsx"));

function DailyLoading({ language }: { language: string }) {
  return (
    <p role="status" className="p-6 text-center text-slate-500">
      {translate("flow_daily_loading", language)}
    </p>
  );
}

export default function WorkspaceWithTools({
  voteStore,
  devil = null,
  ...props
}: WorkspaceProps & { voteStore: VoteStore; devil?: DevilGame | null }) {
  const cards = useToolCards(props.language);
  const attachments = useAttachmentSeam(props.language);
  const votes = useReplyVotes(voteStore, props.language);
  const nightmare = useDevilWiring(devil, props.language);
  return (
    <Workspace
      {...props}
      {...nightmare.workspace}
      seams={{ ...props.seams, cards: cards.view, attachments, votes }}
      pipelineSeams={{
        ...attachmentPipelineSeams,
        ...props.pipelineSeams,
        ...cards.pipeline,
        ...nightmare.workspace.pipelineSeams,
      }}
      overlay={(actions) => (
        <>
          {props.overlay?.(actions)}
          {nightmare.overlay(actions)}
        </>
      )}
      {...(props.chaosScreen
        ? {
            chaosScreen: (actions) => (
              <ChaosScreen
                language={props.language}
                actions={actions}
                nightmareEye={nightmare.eye}
                gauntlet={<GauntletLauncher language={props.language} />}
              />
            ),
          }
        : {})}
      dailyPage={(close) => (
        <Suspense fallback={<DailyLoading language={props.language} />}>
          <DailyScreen
            language={props.language}
            member={!props.user.isAnonymous}
            onClose={close}
          />
        </Suspense>
      )}
    />
  );
}
