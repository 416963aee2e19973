/**
 * The workspace with the tool cards plugged into its send pipeline and view,
 * and the daily page (a lazy chunk of its own, with its content tables).
 */
import { lazy, Suspense } from "react";
import { useToolCards } from "../tools/toolCards.tsx";
import { Workspace, type WorkspaceProps } from "../workspace/Workspace.tsx";

const DailyScreen = lazy(() => import("../daily/DailyScreen.tsx"));

function DailyLoading() {
  return (
    <p role="status" className="p-6 text-center text-slate-500">
      Loading the daily page…
    </p>
  );
}

export default function WorkspaceWithTools(props: WorkspaceProps) {
  const cards = useToolCards(props.language);
  return (
    <Workspace
      {...props}
      seams={{ ...props.seams, cards: cards.view }}
      pipelineSeams={{ ...props.pipelineSeams, ...cards.pipeline }}
      dailyPage={(close) => (
        <Suspense fallback={<DailyLoading />}>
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
