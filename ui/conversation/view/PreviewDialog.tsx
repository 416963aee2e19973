import { useEffect, useRef } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { PersonaIcon } from "../personas/PersonaIcon.tsx";
import { PERSONAS, type PersonaKey } from "../personas/personaTable.ts";
import { MarkdownText } from "./MarkdownText.tsx";

/** The whole of a long reply, in a dialog. */
export function PreviewDialog(props: {
  persona: PersonaKey;
  markdown: string;
  language: string;
  onClose: () => void;
}) {
  const t = translator(props.language);
  const close = useRef<HTMLButtonElement>(null);
  useEffect(() => close.current?.focus(), []);
  return (
    <div
      className="fixed inset-0 z-40 grid place-items-center bg-slate-950/60 p-4"
      onPointerDown={(event) =>
        event.target === event.currentTarget && props.onClose()
      }
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="reply-preview-title"
        className="flex max-h-[85vh] w-full max-w-3xl flex-col rounded-2xl bg-white shadow-xl dark:bg-slate-900"
        onKeyDown={(event) => event.key === "Escape" && props.onClose()}
      >
        <header className="flex items-center gap-2 border-b border-slate-200 px-4 py-3 dark:border-slate-700">
          <PersonaIcon persona={props.persona} />
          <div className="flex-1">
            <h2 id="reply-preview-title" className="font-bold">
              {t("preview_title")}
            </h2>
            <p className="text-xs text-slate-500">
              {PERSONAS[props.persona].name}
            </p>
          </div>
          <button
            ref={close}
            type="button"
            className="btn-secondary"
            aria-label={t("preview_close")}
            onClick={props.onClose}
          >
            ✕
          </button>
        </header>
        <div className="overflow-y-auto px-4 py-3">
          <MarkdownText text={props.markdown} />
        </div>
        <footer className="border-t border-slate-200 px-4 py-2 text-center text-xs text-slate-500 dark:border-slate-700">
          Preview Node Protocol Engaged
        </footer>
      </div>
    </div>
  );
}
