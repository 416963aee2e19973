import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import type { AgeState } from "./ageWarden.ts";

const CARDS = {
  guest: ["age_status_guest_title", "age_status_guest_body"],
  under13: ["age_status_under13_title", "age_status_under13_body"],
  age13Plus: ["age_status_13plus_title", "age_status_13plus_body"],
  unknown: ["age_status_unknown_title", "age_status_unknown_body"],
} as const satisfies Record<string, readonly [TextKey, TextKey]>;

/** The account's age clearance, in the diagnostics tab. */
export function AgeStatusCard({
  state,
  language,
}: {
  state: AgeState;
  language: string;
}) {
  const t = translator(language);
  const [title, body] = CARDS[state.kind === "guest" ? "guest" : state.group];
  return (
    <section aria-label={t("age_warden_protocol")} className="card space-y-1">
      <h3 className="text-sm font-semibold tracking-wide uppercase">
        {t("age_warden_protocol")}
      </h3>
      <p className="font-semibold">{t(title)}</p>
      <p className="text-sm">{t(body)}</p>
    </section>
  );
}
