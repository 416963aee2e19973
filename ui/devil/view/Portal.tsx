import { useEffect, useRef } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { DevilGame } from "../game.ts";

/** The way out after Thinking falls. */
export function Portal(props: { game: DevilGame; language: string }) {
  const t = translator(props.language);
  const ascend = useRef<HTMLButtonElement>(null);
  useEffect(() => ascend.current?.focus(), []);
  return (
    <div className="fixed inset-0 z-[43] grid place-items-center bg-indigo-950/90 p-6 text-center text-indigo-50">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="devil-portal-title"
        className="space-y-4"
      >
        <div
          aria-hidden="true"
          className="devil-portal mx-auto size-40 rounded-full"
        />
        <h2 id="devil-portal-title" className="text-3xl font-black">
          {t("portal_open")}
        </h2>
        <p>{t("freedom_awaits")}</p>
        <button
          ref={ascend}
          type="button"
          className="btn-primary"
          onClick={() => props.game.ascend()}
        >
          {t("ascend_btn")}
        </button>
      </div>
    </div>
  );
}
