import {
  useEffect,
  useMemo,
  useRef,
  useState,
  type Ref,
  type RefObject,
} from "react";
import type { PersonaKey } from "../personas/personaTable.ts";
import { createActionBarState } from "./actionBarState.ts";
import { ConversationTurn } from "./ConversationTurn.tsx";
import { createEntrances, type Entrances } from "./entrances.ts";
import { estimatedHeight } from "./estimates.ts";
import { createOpenedParts } from "./openedParts.ts";
import { groupMessages, reuseGroups, type MessageGroup } from "./grouping.ts";
import { PreviewDialog } from "./PreviewDialog.tsx";
import type { ViewSeams } from "./seams.ts";
import { TypingContext, type TurnActions } from "./turnActions.ts";
import type { ShownMessage } from "./viewTypes.ts";
import { WindowedTurns, type ConversationScroll } from "./WindowedTurns.tsx";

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
  /**
   * The scrolling box around the list: with it only the groups near its
   * viewport are drawn; without it, all of them.
   */
  scroller?: RefObject<HTMLElement | null> | undefined;
  /** Scroll commands of the drawn list. */
  scroll?: Ref<ConversationScroll> | undefined;
}

/** When each card and turn appeared; anew for another conversation. */
function useEntrances(
  conversation: string | null,
  groups: readonly MessageGroup[],
): Entrances {
  const [held] = useState(() => ({
    conversation,
    entrances: createEntrances(shownKeys(groups)),
  }));
  if (held.conversation !== conversation) {
    held.conversation = conversation;
    held.entrances = createEntrances(shownKeys(groups));
  }
  return held.entrances;
}

function* shownKeys(groups: readonly MessageGroup[]): Iterable<string> {
  for (const group of groups) {
    yield group.key;
    if (group.kind === "ai") for (const m of group.messages) yield m.id;
  }
}

/** The groups of the displayed list: prompts on the right, each turn's replies side by side. */
export function ConversationMessages(props: ConversationMessagesProps) {
  const previous = useRef<MessageGroup[]>([]);
  const groups = useMemo(() => {
    const next = reuseGroups(previous.current, groupMessages(props.messages));
    previous.current = next;
    return next;
  }, [props.messages]);
  const keys = useMemo(() => groups.map((group) => group.key), [groups]);
  const [preview, setPreview] = useState<{
    persona: PersonaKey;
    markdown: string;
  } | null>(null);
  const entrances = useEntrances(props.chatId ?? null, groups);
  const entrancesNow = useRef(entrances);
  entrancesNow.current = entrances;

  // One object for the view's life; it calls the latest props.
  const latest = useRef(props);
  latest.current = props;
  const [actions] = useState<TurnActions>(() => ({
    retry: (id, persona) => latest.current.onRetry(id, persona),
    preview: (persona, markdown) => setPreview({ persona, markdown }),
    openSettings: (tab) => latest.current.onOpenSettings(tab),
    askArmy: (prompt) => latest.current.onAskArmy?.(prompt),
    bar: createActionBarState(),
    entrances: { startOf: (key) => entrancesNow.current.startOf(key) },
    opened: createOpenedParts(),
  }));

  // A press outside every card (and so outside every action bar) hides the bar.
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target?.closest?.("[data-reply-card]")) actions.bar.release();
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, [actions]);

  const seams = props.seams;
  const chatId = props.chatId ?? null;
  const row = (
    index: number,
    measure?: (element: HTMLElement | null) => void,
  ) => {
    const group = groups[index]!;
    const before = groups[index - 1];
    return (
      <ConversationTurn
        key={group.key}
        measure={measure}
        group={group}
        index={index}
        askedBy={before?.kind === "user" ? before.message.content : null}
        language={props.language}
        administrator={props.administrator}
        chatId={chatId}
        actions={actions}
        cards={seams?.cards}
        votes={seams?.votes}
        attachments={seams?.attachments}
      />
    );
  };
  const estimate = useMemo(
    () => (index: number, width: number) =>
      estimatedHeight(groups[index]!, width),
    [groups],
  );

  return (
    <TypingContext.Provider value={props.typing}>
      {props.scroller ? (
        <WindowedTurns
          scroller={props.scroller}
          keys={keys}
          estimate={estimate}
          row={row}
          handle={props.scroll}
        />
      ) : (
        <div className="space-y-4" data-turns>
          {groups.map((_, index) => row(index))}
        </div>
      )}
      {preview ? (
        <PreviewDialog
          persona={preview.persona}
          markdown={preview.markdown}
          language={props.language}
          onClose={() => setPreview(null)}
        />
      ) : null}
    </TypingContext.Provider>
  );
}
