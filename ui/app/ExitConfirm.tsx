import { useEffect, useRef } from "react";
import { translate } from "../foundation/i18n/translate.ts";

interface Props {
  language: string;
  onYes: () => void;
  onNo: () => void;
}

export function ExitConfirm({ language, onYes, onNo }: Props) {
  const no = useRef<HTMLButtonElement>(null);
  useEffect(() => no.current?.focus(), []);
  return (
    <div className="fixed inset-0 z-[60] grid place-items-center bg-black/50 p-4">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="exit-title"
        aria-describedby="exit-desc"
        className="card w-full max-w-sm space-y-4"
        onKeyDown={(event) => event.key === "Escape" && onNo()}
      >
        <h2 id="exit-title" className="text-lg font-bold">
          {translate("exit_modal_title", language)}
        </h2>
        <p
          id="exit-desc"
          className="text-sm text-slate-600 dark:text-slate-300"
        >
          {translate("exit_modal_desc", language)}
        </p>
        <div className="flex justify-end gap-3">
          <button
            type="button"
            ref={no}
            className="btn-secondary"
            onClick={onNo}
          >
            {translate("btn_no", language)}
          </button>
          <button type="button" className="btn-primary" onClick={onYes}>
            {translate("btn_yes", language)}
          </button>
        </div>
      </div>
    </div>
  );
}
