/** The workspace with the tool cards and attachments plugged into its send pipeline and view. */
import {
  attachmentPipelineSeams,
  useAttachmentSeam,
} from "../conversation/attachments/index.ts";
import { useToolCards } from "../tools/index.ts";
import { Workspace, type WorkspaceProps } from "../workspace/Workspace.tsx";

export default function WorkspaceWithTools(props: WorkspaceProps) {
  const cards = useToolCards(props.language);
  const attachments = useAttachmentSeam();
  return (
    <Workspace
      {...props}
      seams={{ ...props.seams, cards: cards.view, attachments }}
      pipelineSeams={{
        ...attachmentPipelineSeams,
        ...props.pipelineSeams,
        ...cards.pipeline,
      }}
    />
  );
}
