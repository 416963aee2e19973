import "./view.css";
import { useRef, type ReactNode } from "react";
import { translate } from "../../foundation/i18n/translate.ts";
import type { PersonaKey } from "../personas/personaTable.ts";
import { areaContent } from "./areaContent.ts";
import { ConversationMessages } from "./ConversationMessages.tsx";
import { EmptyConversation } from "./EmptyConversation.tsx";
import { HomeScreen } from "./HomeScreen.tsx";
import type { ViewSeams } from "./seams.ts";
import { useAutoScroll } from "./useAutoScroll.ts";
import type { ShownMessage } from "./viewTypes.ts";
import type { ConversationScroll } from "./WindowedTurns.tsx";

export interface ConversationAreaProps {
  language: string;
  administrator: boolean;
  activeTab: string;
  activeChatId: string | null;
  temporary: boolean;
  chaos: boolean;
  singleMode: boolean;
  messages: readonly ShownMessage[];
  typing: boolean;
  autoTyping: boolean;
  displayName: string | null | undefined;
  /** The window is on "/home-guest". */
  guestPath: boolean;
  personaCards: (screen: "home" | "newChat") => ReactNode;
  /** The chaos tab's own screen. */
  chaosScreen?: ReactNode;
  onStartJourney: () => void;
  onRetry: (messageId: string, persona: PersonaKey) => void;
  onOpenSettings: (tab: "general") => void;
  /** Sends a card's prompt to every persona ("Ask the Army"). */
  onAskArmy?: ((prompt: string) => void) | undefined;
  seams?: ViewSeams | undefined;
}

/** The workspace's middle: home, chaos or the open conversation. */
export function ConversationArea(props: ConversationAreaProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<ConversationScroll>(null);
  const content = areaContent({
    activeTab: props.activeTab,
    conversationOpen: props.activeChatId !== null,
    temporary: props.temporary,
  });
  const scroll = useAutoScroll(scroller, list, {
    conversationKey:
      content === "conversation"
        ? (props.activeChatId ?? (props.temporary ? "temporary" : null))
        : null,
    messages: props.messages,
    typing: props.typing,
  });

  let body: ReactNode;
  if (content === "home") {
    body = (
      <HomeScreen
        language={props.language}
        displayName={props.displayName}
        guestPath={props.guestPath}
        personaCards={props.personaCards("home")}
        onStart={props.onStartJourney}
      />
    );
  } else if (content === "chaos") {
    body = props.chaosScreen ?? null;
  } else {
    body = (
      <>
        {props.chaos ? (
          <p className="mx-auto mb-3 w-fit rounded-full bg-fuchsia-100 px-3 py-1 text-xs font-bold text-fuchsia-800 dark:bg-fuchsia-950 dark:text-fuchsia-200">
            {translate("chaos_chat_active", props.language)}
          </p>
        ) : null}
        {props.messages.length === 0 && !props.autoTyping ? (
          <EmptyConversation
            language={props.language}
            temporary={props.temporary}
            singleMode={props.singleMode}
            personaCards={props.personaCards("newChat")}
          />
        ) : (
          <ConversationMessages
            messages={props.messages}
            language={props.language}
            administrator={props.administrator}
            typing={props.typing}
            onRetry={props.onRetry}
            onOpenSettings={props.onOpenSettings}
            onAskArmy={props.onAskArmy}
            seams={props.seams}
            chatId={props.temporary ? null : props.activeChatId}
            scroller={scroller}
            scroll={list}
          />
        )}
      </>
    );
  }

  return (
    <div className="relative flex min-h-0 flex-1 flex-col">
      <div
        ref={scroller}
        data-area={content}
        className="min-h-0 flex-1 overflow-y-auto px-4 py-4"
      >
        {body}
      </div>
      {scroll.away && content === "conversation" ? (
        <button
          type="button"
          className="btn-secondary absolute bottom-3 left-1/2 -translate-x-1/2 rounded-full shadow-lg"
          onClick={scroll.jumpToLatest}
        >
          ↓ {translate("jump_to_latest", props.language)}
        </button>
      ) : null}
    </div>
  );
}
