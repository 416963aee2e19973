import { useId, useSyncExternalStore } from "react";
import type { AccountStore } from "../account/index.ts";
import type { AgeSource } from "../account/age/ageWarden.ts";
import { fill, translator } from "../foundation/i18n/translate.ts";
import { publicWebOrigin } from "../foundation/platform/runtime.ts";
import type { HandleStore } from "./profileUpkeep.ts";

export const BADGE_TOTAL = 15;

/** The member's read-only identity card, with the public profile's link. */
export function IdentityCard(props: {
  account: AccountStore;
  age: AgeSource;
  handle: HandleStore;
  language: string;
  onClose: () => void;
}) {
  const t = translator(props.language);
  const titleId = useId();
  const state = useSyncExternalStore(
    props.account.subscribe,
    props.account.get,
  );
  const age = useSyncExternalStore(
    (listener) => props.age.subscribe(listener),
    () => props.age.get(),
  );
  const handle = useSyncExternalStore(
    (listener) => props.handle.subscribe(listener),
    () => props.handle.get(),
  );
  const record = state.accountRecord;
  const fields = state.fields as Readonly<Record<string, unknown>>;
  const badges = Array.isArray(fields["badges"]) ? fields["badges"].length : 0;
  const wakeUps = Number(fields["wakeUpPetCount"] ?? 0) || 0;
  const notSet = t("identity_not_set");
  const rows: [string, string][] = [
    [
      t("identity_name"),
      record?.displayName ||
        state.user?.displayName ||
        t("identity_default_name"),
    ],
    [
      t("identity_email"),
      record?.email || state.user?.email || t("identity_guest_email"),
    ],
    [
      t("identity_age"),
      age.age !== null
        ? fill(t("identity_age_years"), { age: age.age })
        : notSet,
    ],
    [t("identity_dob"), age.dob ?? notSet],
    [t("identity_pet_wake_ups"), String(wakeUps)],
    [t("identity_badges_completed"), `${badges} / ${BADGE_TOTAL}`],
  ];
  const link = handle
    ? `${publicWebOrigin}/u/${encodeURIComponent(handle)}`
    : null;
  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="card w-full max-w-md space-y-3"
        onKeyDown={(event) => event.key === "Escape" && props.onClose()}
      >
        <h2 id={titleId} className="text-xl font-bold">
          {t("identity_card_title")}
        </h2>
        <p className="text-xs tracking-wide uppercase">
          {t("identity_card_read_only")}
        </p>
        <dl className="grid grid-cols-2 gap-2 text-sm">
          {rows.map(([name, value]) => (
            <div key={name}>
              <dt className="text-xs text-slate-500">{name}</dt>
              <dd className="font-semibold">{value}</dd>
            </div>
          ))}
        </dl>
        <section className="space-y-1">
          <h3 className="font-semibold">{t("identity_public_profile")}</h3>
          {link ? (
            <>
              <p className="text-sm">{t("identity_public_profile_ready")}</p>
              <a
                href={link}
                target="_blank"
                rel="noopener noreferrer"
                className="break-all text-indigo-600 underline dark:text-indigo-300"
              >
                {link}
              </a>
            </>
          ) : (
            <p role="status">{t("identity_public_profile_preparing")}</p>
          )}
        </section>
        <button
          type="button"
          className="btn-primary w-full"
          autoFocus
          onClick={props.onClose}
        >
          {t("identity_card_close")}
        </button>
      </div>
    </div>
  );
}
