import type { ReactNode } from "react";
import { translator } from "../../foundation/i18n/translate.ts";

/** "Ada Lovelace" → "Ada"; no name → "User". */
export function firstName(displayName: string | null | undefined): string {
  const first = (displayName ?? "").trim().split(" ")[0] ?? "";
  return first === "" ? "User" : first;
}

export function HomeScreen(props: {
  language: string;
  displayName: string | null | undefined;
  guestPath: boolean;
  personaCards: ReactNode;
  onStart: () => void;
}) {
  const t = translator(props.language);
  return (
    <div className="mx-auto max-w-5xl space-y-6 py-6">
      <div className="space-y-2 text-center">
        <h2 className="text-3xl font-bold">
          {`${t("home_welcome")} ${firstName(props.displayName)}`}{" "}
          <span className="text-indigo-600 dark:text-indigo-300">
            {t("home_box_ready")}
          </span>
        </h2>
        <p className="text-slate-600 dark:text-slate-300">
          {t("home_subtitle")}
        </p>
      </div>
      {props.guestPath ? (
        <aside className="card space-y-2">
          <h3 className="font-semibold">{t("guest_about_title")}</h3>
          <p className="text-sm">{t("guest_about_text")}</p>
          <p className="flex gap-4 text-sm underline">
            <a href="/privacy-policy">{t("legal_privacy")}</a>
            <a href="/terms">{t("legal_terms")}</a>
          </p>
        </aside>
      ) : null}
      {props.personaCards}
      <div className="text-center">
        <button type="button" className="btn-primary" onClick={props.onStart}>
          {t("start_journey")}
        </button>
      </div>
    </div>
  );
}
