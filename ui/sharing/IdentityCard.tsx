import { useId, useSyncExternalStore } from "react";
import type { AccountStore } from "../account/index.ts";
import type { AgeSource } from "../account/age/ageWarden.ts";
import { publicWebOrigin } from "../foundation/platform/runtime.ts";
import type { HandleStore } from "./profileUpkeep.ts";

export const BADGE_TOTAL = 15;

/** The member's read-only identity card, with the public profile's link. */
export function IdentityCard(props: {
  account: AccountStore;
  age: AgeSource;
  handle: HandleStore;
  onClose: () => void;
}) {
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
  const rows: [string, string][] = [
    ["Name", record?.displayName || state.user?.displayName || "Swarm Member"],
    ["Email", record?.email || state.user?.email || "Guest / Offline"],
    ["Age", age.age !== null ? `${age.age} years old` : "Not set"],
    ["Date of Birth", age.dob ?? "Not set"],
    ["Pet Wake Ups", String(wakeUps)],
    ["Badges Completed", `${badges} / ${BADGE_TOTAL}`],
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
          Identity Card
        </h2>
        <p className="text-xs tracking-wide uppercase">
          Read Only · Verified Member Profile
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
          <h3 className="font-semibold">Your Public Profile</h3>
          {link ? (
            <>
              <p className="text-sm">
                Your shareable Glimmet Den identity is available on the web.
              </p>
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
            <p role="status">Preparing public profile...</p>
          )}
        </section>
        <button
          type="button"
          className="btn-primary w-full"
          autoFocus
          onClick={props.onClose}
        >
          Close Identity Card
        </button>
      </div>
    </div>
  );
}
