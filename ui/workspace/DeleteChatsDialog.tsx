import { useEffect, useRef } from "react";
import type { ConversationStore } from "../conversation/store/storeApi.ts";
import {
  shownTitle,
  type ConversationStoreState,
} from "../conversation/store/types.ts";
import { fill, translator } from "../foundation/i18n/translate.ts";

/**
 * "Delete Chats": every conversation of the account, chaos ones included,
 * each toggled by a press; shown while the store is in selection mode.
 */
export function DeleteChatsDialog(props: {
  language: string;
  store: ConversationStoreState;
  conversations: ConversationStore;
}) {
  const { store, conversations } = props;
  const t = translator(props.language);
  const count = store.selectedChatIds.length;
  const allSelected = count > 0 && count === store.chats.length;
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  const leave = () => {
    if (!store.deleting) conversations.leaveSelectionMode();
  };

  return (
    <div className="fixed inset-0 z-40 grid place-items-center bg-slate-950/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="delete-chats-title"
        aria-describedby="delete-chats-note"
        className="flex max-h-[85vh] w-full max-w-lg flex-col gap-3 rounded-2xl bg-white p-5 shadow-xl dark:bg-slate-900"
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.stopPropagation();
          leave();
        }}
      >
        <h2 id="delete-chats-title" className="text-lg font-bold">
          {t("delete_chats")}
        </h2>
        <p id="delete-chats-note" className="text-sm text-slate-500">
          {t("delete_chats_note")}
        </p>
        {store.chats.length === 0 ? (
          <p className="py-6 text-center text-sm text-slate-500">
            {t("delete_chats_empty")}
          </p>
        ) : (
          <ul
            aria-label={t("delete_chats_list")}
            className="min-h-0 flex-1 space-y-1 overflow-y-auto"
          >
            {store.chats.map((chat, index) => {
              const selected = store.selectedChatIds.includes(chat.id);
              return (
                <li key={chat.id}>
                  <button
                    ref={index === 0 ? first : undefined}
                    type="button"
                    aria-pressed={selected}
                    disabled={store.deleting}
                    className="choice-card flex-row items-center gap-3 py-2"
                    onClick={() => conversations.toggleSelected(chat.id)}
                  >
                    <span aria-hidden="true">{selected ? "☑" : "☐"}</span>
                    <span className="min-w-0 flex-1">
                      <span className="block truncate font-medium">
                        {shownTitle(chat)}
                      </span>
                      <span className="block text-xs text-slate-500">
                        {chat.isChaos
                          ? t("delete_chats_chaos_chat")
                          : t("delete_chats_normal_chat")}
                      </span>
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        <div className="flex flex-wrap justify-end gap-2">
          {store.chats.length > 0 ? (
            <button
              type="button"
              className="btn-secondary mr-auto"
              disabled={store.deleting}
              onClick={() =>
                allSelected
                  ? conversations.deselectAll()
                  : conversations.selectAll()
              }
            >
              {allSelected ? t("deselect_all") : t("select_all")}
            </button>
          ) : null}
          <button
            type="button"
            className="btn-secondary"
            disabled={store.deleting}
            onClick={leave}
          >
            {t("btn_cancel")}
          </button>
          <button
            type="button"
            className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-500 disabled:opacity-50"
            disabled={store.deleting || count === 0}
            onClick={() => void conversations.deleteSelected()}
          >
            {store.deleting
              ? t("deleting_progress")
              : fill(t("delete_selected_count"), { count })}
          </button>
        </div>
      </div>
    </div>
  );
}
