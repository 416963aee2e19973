import { memo, useState, type ReactNode } from "react";
import { translate } from "../../foundation/i18n/translate.ts";
import { SMART_CARD_CONTENT } from "../store/types.ts";
import { entranceDelay } from "./entrances.ts";
import { orderedReplies, type MessageGroup } from "./grouping.ts";
import { ReplyCard } from "./ReplyCard.tsx";
import type { AttachmentSeam, CardSeam, VoteSeam } from "./seams.ts";
import { useTyping, type TurnActions } from "./turnActions.ts";
import { UserMessage } from "./UserMessage.tsx";
import { ROW_CLASS, type RowAttributes } from "./rows.ts";

export interface ConversationTurnProps {
  group: MessageGroup;
  /** The group's position in the conversation. */
  index: number;
  /** For an AI group: the user message right before it, for votes. */
  askedBy: string | null;
  language: string;
  administrator: boolean;
  chatId: string | null;
  actions: TurnActions;
  cards?: CardSeam | undefined;
  votes?: VoteSeam | undefined;
  attachments?: AttachmentSeam | undefined;
  /** In a windowed list: the list's measure, taken by the group's root. */
  measure?: ((element: HTMLElement | null) => void) | undefined;
}

function rowOf(props: ConversationTurnProps, className = ""): RowAttributes {
  if (!props.measure) return { className };
  return {
    ref: props.measure,
    "data-index": props.index,
    "data-group-key": props.group.key,
    className: `${ROW_CLASS} ${className}`,
  };
}

/**
 * One group of the conversation: a prompt on the right, or a turn's replies
 * side by side (or the tool card drawn in their place). Drawn again only
 * when its own records or the seams change.
 */
export const ConversationTurn = memo(function ConversationTurn(
  props: ConversationTurnProps,
) {
  const { group } = props;
  if (group.kind === "user") {
    return (
      <UserMessage
        message={group.message}
        attachments={props.attachments}
        row={rowOf(props)}
        opened={props.actions.opened}
      />
    );
  }
  return props.cards ? (
    <CardOrReplies {...props} cards={props.cards} />
  ) : (
    <Replies {...props} card={null} />
  );
});

/** The tool card the prompt asks for, else the replies. */
function CardOrReplies(props: ConversationTurnProps & { cards: CardSeam }) {
  const busy = useTyping();
  const { group, cards, actions } = props;
  if (group.kind !== "ai") return null;
  // A turn the maps-permission rule answered keeps its permission boxes: its
  // card would read the position and ask the place services regardless.
  if (group.messages.some((m) => m.errorInfo?.type === "permission"))
    return <Replies {...props} card={null} />;
  const turn = {
    index: props.index,
    prompt: group.prompt,
    messages: group.messages,
  };
  const card = cards.cardFor(turn, { askArmy: actions.askArmy, busy });
  if (card !== null && !cards.openedToArmy(turn))
    return (
      <ToolCard
        entered={actions.entrances.startOf(group.key)}
        card={card}
        row={rowOf(props)}
      />
    );
  return <Replies {...props} card={card} />;
}

/** A tool card panel; drawn again long after its turn appeared, it is simply there. */
function ToolCard(props: {
  entered: number;
  card: ReactNode;
  row: RowAttributes;
}) {
  const [over] = useState(
    () => entranceDelay(props.entered, 0, performance.now()) === null,
  );
  const { className, ...row } = props.row;
  return (
    <div {...row} className={`${className} ${over ? "entrance-over" : ""}`}>
      {props.card}
    </div>
  );
}

function Replies(props: ConversationTurnProps & { card: ReactNode | null }) {
  const { group } = props;
  if (group.kind !== "ai") return null;
  return (
    <section
      aria-label={translate("turn_replies", props.language)}
      {...rowOf(props, "space-y-2")}
    >
      {props.card !== null ? (
        <button
          type="button"
          className="btn-secondary"
          onClick={() => props.cards?.reopenCard(group.prompt)}
        >
          🃏 Open Smart Card
        </button>
      ) : null}
      <div className="grid grid-cols-[repeat(auto-fill,minmax(17rem,1fr))] items-start gap-3">
        {orderedReplies(
          group.messages.filter((m) => m.content !== SMART_CARD_CONTENT),
        ).map((message, position) => (
          <ReplyCard
            key={message.id}
            message={message}
            position={position}
            language={props.language}
            administrator={props.administrator}
            actions={props.actions}
            votes={props.votes}
            chatId={props.chatId}
            prompt={props.askedBy}
          />
        ))}
      </div>
    </section>
  );
}
