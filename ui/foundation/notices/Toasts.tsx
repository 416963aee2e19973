import { useSyncExternalStore } from "react";
import { noticeText, notices, type NoticeStore } from "./notices.ts";

const tone = {
  success:
    "border-emerald-400/60 bg-emerald-50 text-emerald-900 dark:bg-emerald-950 dark:text-emerald-100",
  error:
    "border-rose-400/60 bg-rose-50 text-rose-900 dark:bg-rose-950 dark:text-rose-100",
  plain:
    "border-slate-300 bg-white text-slate-900 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100",
} as const;
const styled = {
  dark: "border-amber-400/70 bg-slate-950 text-amber-100 shadow-amber-500/20",
} as const;

/** Notices at the bottom centre; errors are announced assertively. */
export function Toasts({
  store = notices,
  language = "en",
}: {
  store?: NoticeStore;
  language?: string;
}) {
  const list = useSyncExternalStore(store.subscribe, store.list);
  return (
    <div
      className="pointer-events-none fixed inset-x-0 bottom-4 z-50 flex flex-col items-center gap-2 px-4"
      aria-live="polite"
    >
      {list.map((notice) => (
        <div
          key={notice.id}
          role={notice.kind === "error" ? "alert" : "status"}
          data-notice-id={notice.id}
          data-notice-style={notice.style}
          className={`pointer-events-auto flex max-w-md items-center gap-2 rounded-xl border px-4 py-2 text-sm shadow-lg ${notice.style ? styled[notice.style] : tone[notice.kind]}`}
        >
          {notice.icon ? <span aria-hidden="true">{notice.icon}</span> : null}
          <span>{noticeText(notice, language)}</span>
          {notice.action ? (
            <button
              type="button"
              className="ml-2 rounded-lg border border-current px-2 py-0.5 font-semibold"
              onClick={() => store.act(notice.id)}
            >
              {notice.action.label}
            </button>
          ) : null}
        </div>
      ))}
    </div>
  );
}
