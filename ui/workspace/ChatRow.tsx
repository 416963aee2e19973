import { useState, type KeyboardEvent } from "react";
import { shownTitle, type ChatRecord } from "../conversation/store/types.ts";
import { fill, translator } from "../foundation/i18n/translate.ts";

/** One conversation in the sidebar: open it, rename it inline, delete it. */
export function ChatRow(props: {
  chat: ChatRecord;
  active: boolean;
  renaming: boolean;
  selectionMode: boolean;
  selected: boolean;
  onOpen: () => void;
  onToggleSelected: () => void;
  onStartRename: () => void;
  onCancelRename: () => void;
  onSaveRename: (text: string) => void;
  onDelete: () => void;
  language: string;
}) {
  const t = translator(props.language);
  const title = shownTitle(props.chat);
  const [draft, setDraft] = useState(props.chat.title);

  if (props.renaming) {
    const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === "Enter") props.onSaveRename(draft);
      else if (event.key === "Escape") props.onCancelRename();
    };
    return (
      <li className="flex items-center gap-1 rounded-lg bg-slate-100 p-1 dark:bg-slate-800">
        <input
          autoFocus
          aria-label={t("chat_title_field")}
          className="text-field min-w-0 flex-1 py-1"
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKey}
        />
        <button
          type="button"
          aria-label={t("chat_save_title")}
          className="px-1"
          onClick={() => props.onSaveRename(draft)}
        >
          ✓
        </button>
        <button
          type="button"
          aria-label={t("chat_cancel_rename")}
          className="px-1"
          onClick={props.onCancelRename}
        >
          ✕
        </button>
      </li>
    );
  }

  return (
    <li
      className={`group flex items-center gap-1 rounded-lg ${props.active ? "bg-indigo-100 dark:bg-indigo-950" : "hover:bg-slate-100 dark:hover:bg-slate-800"}`}
    >
      <button
        type="button"
        className="min-w-0 flex-1 truncate px-2 py-2 text-left text-sm"
        aria-current={props.active ? "page" : undefined}
        aria-pressed={props.selectionMode ? props.selected : undefined}
        onClick={props.selectionMode ? props.onToggleSelected : props.onOpen}
      >
        {props.selectionMode ? (props.selected ? "☑ " : "☐ ") : ""}
        {title}
      </button>
      {props.selectionMode ? null : (
        <>
          <button
            type="button"
            aria-label={fill(t("chat_rename"), { title })}
            className="px-1 text-xs opacity-60 hover:opacity-100"
            onClick={() => {
              setDraft(props.chat.title);
              props.onStartRename();
            }}
          >
            ✏️
          </button>
          <button
            type="button"
            aria-label={fill(t("chat_delete"), { title })}
            className="px-1 text-xs opacity-60 hover:opacity-100"
            onClick={props.onDelete}
          >
            🗑️
          </button>
        </>
      )}
    </li>
  );
}
