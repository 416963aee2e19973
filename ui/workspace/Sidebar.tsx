import { fill, translator } from "../foundation/i18n/translate.ts";
import type { ConversationStore } from "../conversation/store/storeApi.ts";
import type { ConversationStoreState } from "../conversation/store/types.ts";
import { notices } from "../foundation/notices/notices.ts";
import { deleteWithUndo } from "../conversation/store/undoableDelete.ts";
import { ChatRow } from "./ChatRow.tsx";
import { useMoreOnScroll } from "./useMoreOnScroll.ts";

/** The conversation list with New Chat, and the selection for deleting several. */
export function Sidebar(props: {
  language: string;
  store: ConversationStoreState;
  conversations: ConversationStore;
  newChatDisabled: boolean;
  onNewChat: () => void;
  onOpenChat: (chatId: string) => void;
  /** Opens the member's identity card (members only). */
  onViewIdentity?: (() => void) | undefined;
}) {
  const { store, conversations } = props;
  const t = translator(props.language);
  // Chaos conversations are reached from the chaos tab, not listed here.
  const chats = store.chats.filter((chat) => !chat.isChaos);
  const count = store.selectedChatIds.length;
  const allSelected = count > 0 && count === store.chats.length;
  const moreRef = useMoreOnScroll(() => conversations.showMoreChats());

  return (
    <nav
      aria-label={t("sidebar_conversations")}
      data-side-column
      className="flex h-full w-64 shrink-0 flex-col gap-2 border-r border-slate-200 bg-white p-3 dark:border-slate-800 dark:bg-slate-900"
    >
      {store.selectionMode ? (
        <div className="space-y-2">
          <p className="text-sm font-semibold">
            {fill(t("select_chats_count"), { count })}
          </p>
          <div className="flex flex-wrap gap-1">
            <button
              type="button"
              className="btn-secondary"
              onClick={() =>
                allSelected
                  ? conversations.deselectAll()
                  : conversations.selectAll()
              }
            >
              {allSelected ? t("deselect_short") : t("select_all_short")}
            </button>
            <button
              type="button"
              className="btn-secondary"
              onClick={() => conversations.leaveSelectionMode()}
            >
              {t("btn_cancel")}
            </button>
            <button
              type="button"
              className="btn-primary"
              disabled={store.deleting}
              onClick={() => void conversations.deleteSelected()}
            >
              {fill(t("delete_selected_count"), { count })}
            </button>
          </div>
        </div>
      ) : (
        <button
          type="button"
          className="btn-primary"
          disabled={props.newChatDisabled}
          onClick={props.onNewChat}
        >
          + {t("nav_new_chat")}
        </button>
      )}
      <ul className="min-h-0 flex-1 space-y-1 overflow-y-auto">
        {chats.map((chat) => (
          <ChatRow
            key={chat.id}
            chat={chat}
            language={props.language}
            active={chat.id === store.activeChatId}
            renaming={chat.id === store.renamingChatId}
            selectionMode={store.selectionMode}
            selected={store.selectedChatIds.includes(chat.id)}
            onOpen={() => props.onOpenChat(chat.id)}
            onToggleSelected={() => conversations.toggleSelected(chat.id)}
            onStartRename={() => conversations.startRename(chat.id)}
            onCancelRename={() => conversations.cancelRename()}
            onSaveRename={(text) =>
              void conversations.saveRename(chat.id, text)
            }
            onDelete={() =>
              deleteWithUndo(conversations, chat.id, (n) => notices.show(n))
            }
          />
        ))}
        {store.moreChats ? (
          // Keyed by the list's length: a new page remounts it, so it asks
          // again while it still stands in view.
          <li
            key={`more-${store.chats.length}`}
            ref={moreRef}
            role="status"
            className="py-2 text-center text-xs text-slate-500"
          >
            {t("nav_more_chats_loading")}
          </li>
        ) : null}
      </ul>
      {props.onViewIdentity ? (
        <button
          type="button"
          className="btn-secondary"
          onClick={props.onViewIdentity}
        >
          🪲 {t("workspace_view_identity")}
        </button>
      ) : null}
    </nav>
  );
}
