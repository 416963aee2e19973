/** The workspace with the tool cards plugged into its send pipeline and view. */
import { useToolCards } from "../tools/index.ts";
import { Workspace, type WorkspaceProps } from "../workspace/Workspace.tsx";

export default function WorkspaceWithTools(props: WorkspaceProps) {
  const cards = useToolCards(props.language);
  return (
    <Workspace
      {...props}
      seams={{ ...props.seams, cards: cards.view }}
      pipelineSeams={{ ...props.pipelineSeams, ...cards.pipeline }}
    />
  );
}
