import { translator } from "../foundation/i18n/translate.ts";
import type { AccountSession } from "./accountSession.ts";
import { isAdministrator } from "./administrator.ts";
import { photoOf } from "./accountRecord.ts";
import { Avatar } from "./Avatar.tsx";
import { useAccountState } from "./useAccount.ts";

/** The signed-in identity at the top of the User Node & Identity tab. */
export function AccountIdentityPanel({
  session,
  language,
}: {
  session: AccountSession;
  language: string;
}) {
  const { accountRecord, user } = useAccountState(session.store);
  const t = translator(language);
  if (!user) return null;
  const email = accountRecord?.email ?? user.email;
  const name = accountRecord?.displayName ?? user.displayName ?? "";
  return (
    <section aria-label={t("identity_section")} className="card space-y-2">
      <p className="flex items-center gap-2 font-semibold">
        <Avatar
          photoURL={accountRecord?.photoURL ?? photoOf(user)}
          displayName={name}
          email={email}
        />
        <span>{name}</span>
        {isAdministrator(email) ? (
          <span className="rounded-full bg-indigo-600 px-2 py-0.5 text-xs text-white">
            Developer
          </span>
        ) : null}
      </p>
      {email ? (
        <p className="text-sm text-slate-500 dark:text-slate-400">{email}</p>
      ) : null}
      <button
        type="button"
        className="btn-secondary"
        onClick={() => void session.actions.signOut()}
      >
        {t("sign_out_swarm")}
      </button>
    </section>
  );
}
