import {
  useCallback,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";
import type { AuthUser } from "../foundation/startup/authStatus.ts";
import {
  LOCAL_KEYS,
  readKey,
  type WorkspaceTab,
} from "../foundation/storage/localKeys.ts";
import { PersonaCards } from "../conversation/personas/PersonaCards.tsx";
import { pickPersona } from "../conversation/personas/pickers.ts";
import type { PersonaKey } from "../conversation/personas/personaTable.ts";
import { useAnimationPreferences } from "../conversation/personas/useAnimationPreferences.ts";
import { usePersonaSelection } from "../conversation/personas/usePersonaSelection.ts";
import {
  SUMMON_GLITCH_TEXT_KEYS,
  showsSummonGlitch,
} from "../conversation/personas/summonGlitch.ts";
import { useSummons } from "../conversation/personas/useSummons.ts";
import { GlitchFlash } from "../foundation/effects/GlitchFlash.tsx";
import { translate } from "../foundation/i18n/translate.ts";
import {
  DEFAULT_PERSONA_SETTINGS,
  type PersonaSettingsMap,
} from "../conversation/prompt/personaSettings.ts";
import { useUserLocation } from "../conversation/prompt/useUserLocation.ts";
import type { PipelineSeams } from "../conversation/send/pipelineDeps.ts";
import type { PendingAttachment } from "../conversation/send/types.ts";
import { useConversation } from "../conversation/send/useConversation.ts";
import { shownTitle } from "../conversation/store/types.ts";
import { Composer, MESSAGE_INPUT_ID } from "../conversation/view/Composer.tsx";
import { ConversationArea } from "../conversation/view/ConversationArea.tsx";
import { LiveRepliesProvider } from "../conversation/view/LiveReply.tsx";
import { useQueuedPrompts } from "../conversation/view/useQueuedPrompts.ts";
import { notices } from "../foundation/notices/notices.ts";
import {
  submitAction,
  takenBack,
  type QueuedPrompt,
} from "./composerSubmit.ts";
import type { ViewSeams } from "../conversation/view/seams.ts";
import type { SettingsTab } from "../foundation/preferences/settingsTabs.ts";
import { useStateTrace } from "../foundation/startup/useStateTrace.ts";
import { useShareBox } from "../sharing/useShareBox.ts";
import { DeleteChatsDialog } from "./DeleteChatsDialog.tsx";
import { Sidebar } from "./Sidebar.tsx";
import { useMenuEvents } from "./useMenuEvents.ts";
import { useWorkspaceKeys } from "./useWorkspaceKeys.ts";
import { useBackStep } from "../foundation/platform/backButton.ts";
import { WorkspaceHeader } from "./WorkspaceHeader.tsx";

const NARROW_PX = 768;
const isNarrow = () => window.innerWidth < NARROW_PX;

export interface WorkspaceProps {
  user: AuthUser;
  language: string;
  administrator: boolean;
  dark: boolean;
  activeTab: WorkspaceTab;
  setActiveTab: (tab: WorkspaceTab) => void;
  openSettings: (tab: SettingsTab) => void;
  /** The account's persona settings, once the account record provides them. */
  personaSettings?: PersonaSettingsMap;
  cloudOnline?: boolean;
  /** The companions' revolt blocks New Chat and opening conversations. */
  revoltActive?: boolean;
  quickReplies?: readonly string[];
  onShareBox?: () => void;
  /** Opens the identity card; members only. */
  onViewIdentity?: () => void;
  seams?: ViewSeams;
  /** The "Use Google Maps data" flag; read from its local key when absent. */
  useGoogleMaps?: boolean;
  /** Features that plug into the send pipeline (tool cards, companions, ...). */
  pipelineSeams?: Partial<PipelineSeams>;
  /** The chaos tab's own screen. */
  chaosScreen?: (actions: WorkspaceActions) => ReactNode;
  /** Drawn over the workspace (companions and their dialogs). */
  overlay?: (actions: WorkspaceActions) => ReactNode;
  /** The person switched single-persona mode on. */
  onSingleModeOn?: () => void;
  /** How many companions the account has (for the state trace). */
  petsCount?: number;
  /** The daily page, drawn over the conversation while it is open. */
  dailyPage?: (close: () => void) => ReactNode;
  /** Devil mode is on: summons of Logic Core may glitch, and last longer. */
  devilMode?: boolean;
}

/** What screens drawn by other features may ask of the workspace. */
export interface WorkspaceActions {
  createNewChat(
    initialPrompt?: string,
    chaos?: boolean,
    targetPersona?: PersonaKey,
  ): Promise<void>;
  /** The chaos tab with no conversation open and the sidebar closed. */
  goToChaos(): void;
  /** The chat view. */
  showChat(): void;
}

/** The main workspace: conversation list, the open conversation and the composer. */
export function Workspace(props: WorkspaceProps) {
  const [selection, changeSelection] = usePersonaSelection({
    chaosTabActive: props.activeTab === "chaos",
  });
  const useGoogleMaps =
    props.useGoogleMaps ?? readKey(LOCAL_KEYS.useGoogleMaps);
  const userLocation = useUserLocation(useGoogleMaps);
  const [sidebarOpen, setSidebarOpen] = useState(() => !isNarrow());
  const closeSidebar = useCallback(() => setSidebarOpen(false), []);
  const { store, send, messages, conversations, pipeline } = useConversation({
    selection,
    changeSelection,
    personaSettings: props.personaSettings ?? DEFAULT_PERSONA_SETTINGS,
    useGoogleMaps,
    userLocation,
    setActiveTab: props.setActiveTab,
    closeSidebar,
    darkTheme: props.dark,
    online: props.cloudOnline ?? true,
    ...(props.pipelineSeams ? { seams: props.pipelineSeams } : {}),
  });
  useStateTrace({
    activeChatId: store.activeChatId,
    chatsCount: store.chats.length,
    petsCount: props.petsCount ?? 0,
    isGenerating: send.generating,
    isTyping: send.typing,
    selectedChatsCount: store.selectedChatIds.length,
  });
  const prompts = useQueuedPrompts<QueuedPrompt>({
    typing: send.typing,
    sendPrompt: ({ prompt, attachment }) => {
      // Attaching waits while prompts wait, so the slot holds no other file.
      if (attachment) pipeline.setPendingAttachment(attachment);
      return pipeline.handleSend(prompt);
    },
  });
  // Enter while replies arrive: the prompt and its file wait their turn,
  // the field is free again. A file still being read keeps the prompt here.
  const submit = () => {
    const { composerText, pendingAttachment, typing } = pipeline.getState();
    const action = submitAction({
      typing,
      text: composerText,
      attachment: pendingAttachment,
    });
    if (action.kind === "send") return void pipeline.handleSend();
    if (action.kind === "explain")
      return void notices.show({
        id: "composer-submit",
        text: translate(action.text, props.language),
        icon: "⏳",
      });
    if (action.kind !== "queue") return;
    prompts.queue(action.entry);
    pipeline.setComposerText("");
    pipeline.setPendingAttachment(null);
  };
  // A stop also takes the waiting prompts back into the field: nothing is lost.
  const stop = () => {
    pipeline.cancel();
    const waiting = prompts.takeBack();
    if (waiting.length === 0) return;
    const { composerText, pendingAttachment } = pipeline.getState();
    const back = takenBack(waiting, composerText, pendingAttachment);
    pipeline.setComposerText(back.text);
    pipeline.setPendingAttachment(back.attachment);
  };
  const [animations] = useAnimationPreferences();
  const [summons, summon] = useSummons(
    (p) => animations[p],
    props.devilMode === true,
  );
  const revolt = props.revoltActive === true;
  // The daily page: open or not, and how often its button opened it (the
  // button glows anew each time).
  const [dailyOpen, setDailyOpen] = useState(false);
  const [dailyPresses, setDailyPresses] = useState(0);
  const closeDaily = useCallback(() => setDailyOpen(false), []);
  // Going to another tab leaves the daily page.
  useEffect(() => setDailyOpen(false), [props.activeTab]);

  const newChat = () => {
    if (revolt) return;
    closeDaily();
    void pipeline.createNewChat(undefined, false);
  };
  const shareBox = useShareBox({
    user: props.user,
    administrator: props.administrator,
    cloudOnline: props.cloudOnline ?? true,
    conversation: () => {
      const { activeChatId } = conversations.getState();
      return {
        temporary: send.temporaryMode,
        chatId: activeChatId,
        owned: activeChatId !== null && conversations.isOwned(activeChatId),
        title: activeChatId ? conversations.chat(activeChatId)?.title : null,
        messages,
      };
    },
    closeChat: () => conversations.closeChat(),
  });
  const onShareBox = props.onShareBox ?? shareBox;
  useMenuEvents({ newChat, openSettings: props.openSettings });
  useWorkspaceKeys({
    typing: send.typing,
    cancel: stop,
    newChat: () => {
      closeDaily();
      void pipeline.createNewChat();
    },
    leaveConversation: () => {
      closeDaily();
      pipeline.leaveConversation();
    },
    openChaosTab: () => {
      closeDaily();
      pipeline.openChaosTab();
    },
    toggleDaily: () => {
      if (props.dailyPage) setDailyOpen((open) => !open);
    },
    share: onShareBox,
  });

  // Choosing what to delete happens in the dialog: the sidebar steps aside.
  useEffect(() => {
    if (store.selectionMode) closeSidebar();
  }, [store.selectionMode, closeSidebar]);

  // The mobile back button closes these, each in its turn.
  useBackStep(
    "sidebar",
    () => isNarrow() && sidebarOpen && (closeSidebar(), true),
  );
  useBackStep(
    "chatSelection",
    () => store.selectionMode && (conversations.leaveSelectionMode(), true),
  );
  useBackStep("daily", () => dailyOpen && (closeDaily(), true));
  useBackStep("workspaceView", () => {
    if (store.activeChatId === null && !send.temporaryMode) return false;
    pipeline.goHome();
    return true;
  });

  const openChat = (chatId: string) => {
    if (revolt || store.selectionMode || store.renamingChatId === chatId)
      return;
    pipeline.openChat(chatId);
    closeDaily();
    props.setActiveTab("chat");
    if (isNarrow()) closeSidebar();
  };

  const personaCards = (screen: "home" | "newChat") => (
    <PersonaCards
      screen={screen}
      language={props.language}
      summons={summons}
      onPick={(persona: PersonaKey) =>
        pickPersona(screen === "home" ? "homeCards" : "newChatCards", persona, {
          change: changeSelection,
          summon,
          focusComposer: () =>
            document.getElementById(MESSAGE_INPUT_ID)?.focus(),
        })
      }
    />
  );

  const actions: WorkspaceActions = {
    createNewChat: (prompt, chaos, persona) =>
      pipeline.createNewChat(prompt, chaos, persona),
    goToChaos: () => {
      pipeline.openChaosTab();
      closeSidebar();
    },
    showChat: () => props.setActiveTab("chat"),
  };

  const attachmentSlot = useMemo(
    () => ({
      current: () => pipeline.getState().pendingAttachment,
      set: (attachment: PendingAttachment | null) =>
        pipeline.setPendingAttachment(attachment),
    }),
    [pipeline],
  );

  const activeChat = store.activeChatId
    ? conversations.chat(store.activeChatId)
    : undefined;

  return (
    <div className="flex min-h-0 flex-1" data-workspace-body>
      {sidebarOpen ? (
        <Sidebar
          language={props.language}
          store={store}
          conversations={conversations}
          newChatDisabled={revolt}
          onNewChat={() => {
            newChat();
            if (isNarrow()) closeSidebar();
          }}
          onOpenChat={openChat}
          onViewIdentity={props.onViewIdentity}
        />
      ) : null}
      <main
        className="flex min-w-0 flex-1 flex-col"
        data-active-tab={props.activeTab}
      >
        <WorkspaceHeader
          language={props.language}
          title={
            send.temporaryMode
              ? "Ghost"
              : activeChat
                ? shownTitle(activeChat)
                : ""
          }
          sidebarOpen={sidebarOpen}
          onToggleSidebar={() => setSidebarOpen((open) => !open)}
          sidebarDisabled={revolt}
          conversationShown={store.activeChatId !== null || send.temporaryMode}
          temporary={send.temporaryMode}
          onToggleTemporary={() =>
            pipeline.setTemporaryMode(!send.temporaryMode)
          }
          onShareBox={onShareBox}
          cloudOnline={props.cloudOnline ?? true}
          quotaExceeded={store.quotaExceeded}
          {...(props.dailyPage
            ? {
                daily: {
                  open: dailyOpen,
                  presses: dailyPresses,
                  onOpen: () => {
                    setDailyOpen(true);
                    setDailyPresses((n) => n + 1);
                  },
                },
              }
            : {})}
        />
        {dailyOpen && props.dailyPage ? (
          props.dailyPage(closeDaily)
        ) : (
          <>
            <LiveRepliesProvider value={pipeline.liveReplies}>
              <ConversationArea
                language={props.language}
                administrator={props.administrator}
                activeTab={props.activeTab}
                activeChatId={store.activeChatId}
                temporary={send.temporaryMode}
                chaos={send.chaosMode}
                singleMode={selection.singleMode}
                messages={messages}
                typing={send.typing}
                autoTyping={send.autoTyping}
                displayName={props.user.displayName}
                guestPath={window.location.pathname === "/home-guest"}
                personaCards={personaCards}
                chaosScreen={props.chaosScreen?.(actions)}
                onStartJourney={() => void pipeline.createNewChat()}
                onRetry={(id, persona) =>
                  void pipeline.handleRetry(id, persona)
                }
                onOpenSettings={props.openSettings}
                onAskArmy={(prompt) =>
                  // Every persona answers: single-persona mode off, no card.
                  void pipeline.handleSend(
                    prompt,
                    store.activeChatId,
                    false,
                    undefined,
                    true,
                  )
                }
                seams={props.seams}
              />
            </LiveRepliesProvider>
            <Composer
              language={props.language}
              flags={{
                typing: send.typing,
                autoTyping: send.autoTyping,
                chaos: send.chaosMode,
                temporary: send.temporaryMode,
              }}
              text={send.composerText}
              onTextChange={(text) => pipeline.setComposerText(text)}
              onSend={submit}
              onStop={stop}
              online={props.cloudOnline ?? true}
              queued={prompts.queued.map((entry) => entry.prompt)}
              singleMode={selection.singleMode}
              selectedPersona={selection.selected}
              onToggleSingle={() => {
                if (!selection.singleMode) props.onSingleModeOn?.();
                changeSelection({ kind: "toggleSingle" });
              }}
              onPickPersona={(persona) =>
                pickPersona("selectorRow", persona, {
                  change: changeSelection,
                  summon,
                })
              }
              quickReplies={props.quickReplies ?? []}
              onQuickReply={(text) => {
                // The story's answers go to the personas even when a tool
                // word starts them ("Where are we?"): no card for them.
                props.seams?.cards?.openToPersonas?.(text);
                void pipeline.handleSend(
                  text,
                  undefined,
                  undefined,
                  undefined,
                  true,
                );
              }}
              attachment={send.pendingAttachment}
              onRemoveAttachment={() => pipeline.setPendingAttachment(null)}
              attachments={props.seams?.attachments}
              attachmentSlot={attachmentSlot}
            />
          </>
        )}
      </main>
      {store.selectionMode ? (
        <DeleteChatsDialog
          language={props.language}
          store={store}
          conversations={conversations}
        />
      ) : null}
      {props.overlay?.(actions)}
      <GlitchFlash
        on={showsSummonGlitch(summons, props.devilMode === true)}
        texts={SUMMON_GLITCH_TEXT_KEYS.map((key) =>
          translate(key, props.language),
        )}
      />
    </div>
  );
}
