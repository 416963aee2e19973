import { useEffect, useMemo, useState } from "react";
import type { PersonaKey } from "../personas/personaTable.ts";
import { SMART_CARD_CONTENT } from "../store/types.ts";
import { groupMessages, orderedReplies } from "./grouping.ts";
import { PreviewDialog } from "./PreviewDialog.tsx";
import { ReplyCard } from "./ReplyCard.tsx";
import type { ViewSeams } from "./seams.ts";
import { UserMessage } from "./UserMessage.tsx";
import type { ShownMessage } from "./viewTypes.ts";

export interface ConversationMessagesProps {
  messages: readonly ShownMessage[];
  language: string;
  administrator: boolean;
  typing: boolean;
  onRetry: (messageId: string, persona: PersonaKey) => void;
  onOpenSettings: (tab: "general") => void;
  /** Sends a card's prompt to every persona. */
  onAskArmy?: ((prompt: string) => void) | undefined;
  seams?: ViewSeams | undefined;
  /** The open conversation (null in temporary mode), for votes. */
  chatId?: string | null | undefined;
}

/** The content of the nearest user message before `messageId`, or null. */
function promptBefore(
  messages: readonly ShownMessage[],
  messageId: string,
): string | null {
  const at = messages.findIndex((m) => m.id === messageId);
  for (let i = at - 1; i >= 0; i -= 1)
    if (messages[i]!.role === "user") return messages[i]!.content;
  return null;
}

/** The groups of the displayed list: prompts on the right, each turn's replies side by side. */
export function ConversationMessages(props: ConversationMessagesProps) {
  const groups = useMemo(() => groupMessages(props.messages), [props.messages]);
  const [hovered, setHovered] = useState<string | null>(null);
  const [pressed, setPressed] = useState<string | null>(null);
  const [focused, setFocused] = useState<string | null>(null);
  const [preview, setPreview] = useState<{
    persona: PersonaKey;
    markdown: string;
  } | null>(null);

  // A press outside every card (and so outside every action bar) hides the bar.
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target?.closest?.("[data-reply-card]")) setPressed(null);
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, []);

  return (
    <div className="space-y-4" data-turns>
      {groups.map((group, index) => {
        if (group.kind === "user") {
          return (
            <UserMessage
              key={group.key}
              message={group.message}
              attachments={props.seams?.attachments}
            />
          );
        }
        const cards = props.seams?.cards;
        const turn = { index, prompt: group.prompt, messages: group.messages };
        const card =
          cards?.cardFor(turn, {
            askArmy: (prompt) => props.onAskArmy?.(prompt),
            busy: props.typing,
          }) ?? null;
        if (card !== null && !cards?.openedToArmy(turn)) {
          return <div key={group.key}>{card}</div>;
        }
        return (
          <section key={group.key} aria-label="Replies" className="space-y-2">
            {card !== null ? (
              <button
                type="button"
                className="btn-secondary"
                onClick={() => cards?.reopenCard(group.prompt)}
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
                  typing={props.typing}
                  actionsShown={
                    hovered === message.id ||
                    pressed === message.id ||
                    focused === message.id
                  }
                  onFocusWithin={(inside) =>
                    setFocused((now) =>
                      inside ? message.id : now === message.id ? null : now,
                    )
                  }
                  onHover={(inside) =>
                    setHovered((now) =>
                      inside ? message.id : now === message.id ? null : now,
                    )
                  }
                  onPress={() => setPressed(message.id)}
                  onRetry={() => props.onRetry(message.id, message.persona)}
                  onPreview={(markdown) =>
                    setPreview({ persona: message.persona, markdown })
                  }
                  onOpenSettings={props.onOpenSettings}
                  votes={props.seams?.votes}
                  voteContext={{
                    chatId: props.chatId ?? null,
                    prompt: promptBefore(props.messages, message.id),
                  }}
                />
              ))}
            </div>
          </section>
        );
      })}
      {preview ? (
        <PreviewDialog
          persona={preview.persona}
          markdown={preview.markdown}
          onClose={() => setPreview(null)}
        />
      ) : null}
    </div>
  );
}
