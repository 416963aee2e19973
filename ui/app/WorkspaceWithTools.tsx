/** The workspace with the tool cards, attachments and reply votes plugged into its send pipeline and view. */
import {
  attachmentPipelineSeams,
  useAttachmentSeam,
} from "../conversation/attachments/index.ts";
import {
  useReplyVotes,
  type VoteStore,
} from "../conversation/feedback/index.ts";
import { useToolCards } from "../tools/index.ts";
import { Workspace, type WorkspaceProps } from "../workspace/Workspace.tsx";

export default function WorkspaceWithTools({
  voteStore,
  ...props
}: WorkspaceProps & { voteStore: VoteStore }) {
  const cards = useToolCards(props.language);
  const attachments = useAttachmentSeam();
  const votes = useReplyVotes(voteStore);
  return (
    <Workspace
      {...props}
      seams={{ ...props.seams, cards: cards.view, attachments, votes }}
      pipelineSeams={{
        ...attachmentPipelineSeams,
        ...props.pipelineSeams,
        ...cards.pipeline,
      }}
    />
  );
}
