import { useEffect, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { useLanguageTable } from "../../foundation/i18n/useLanguageTable.ts";
import { pickLoreNote, type LoreNote } from "./loreNotes.ts";
import {
  badgeLabel,
  initialOf,
  publicProfile,
  readPublicDocument,
  type PublicProfile,
  type ReadDocument,
} from "./publicDocuments.ts";
import { makerSite } from "./publicSettings.ts";

type Translate = ReturnType<typeof translator>;

type Load =
  | { readonly state: "loading" }
  | { readonly state: "missing" }
  | { readonly state: "found"; readonly profile: PublicProfile };

/** "/u/<handle>": a member's public identity. */
export function PublicProfileScreen(props: {
  handle: string | null;
  /** "/app" for a signed-in member, else "/home-guest". */
  appLink: string;
  /** The language chosen on this device; English when none. */
  language?: string;
  read?: ReadDocument;
  pickNote?: () => LoreNote;
}) {
  const read = props.read ?? readPublicDocument;
  const language = props.language ?? "en";
  useLanguageTable(language);
  const t = translator(language);
  const [note] = useState(() => (props.pickNote ?? pickLoreNote)());
  const [load, setLoad] = useState<Load>(() =>
    props.handle ? { state: "loading" } : { state: "missing" },
  );
  useEffect(() => {
    const handle = props.handle;
    if (!handle) {
      setLoad({ state: "missing" });
      return;
    }
    // A result for a handle that is no longer shown is dropped.
    let current = true;
    setLoad({ state: "loading" });
    read(`publicProfiles/${handle}`).then(
      (data) => {
        if (current)
          setLoad(
            data
              ? { state: "found", profile: publicProfile(data) }
              : { state: "missing" },
          );
      },
      (error: unknown) => {
        console.error("Failed to load public Glimmet Den profile:", error);
        if (current) setLoad({ state: "missing" });
      },
    );
    return () => {
      current = false;
    };
  }, [props.handle, read]);

  return (
    <div className="mx-auto min-h-screen max-w-3xl space-y-4 p-6">
      <header className="flex items-center justify-between">
        <a
          href="/"
          className="text-lg font-bold text-indigo-600 dark:text-indigo-300"
        >
          The Glimmet Den
        </a>
        <a className="btn-primary" href={props.appLink}>
          {t("public_open_app")}
        </a>
      </header>
      <nav aria-label={t("public_breadcrumb")} className="text-sm">
        <ol className="flex gap-2">
          <li>
            <a href={makerSite.url}>{makerSite.name}</a> /
          </li>
          <li>
            <a href="/">The Glimmet Den</a> /
          </li>
          <li aria-current="page">{t("public_user")}</li>
        </ol>
      </nav>
      <main>
        {load.state === "loading" ? (
          <p role="status">{t("public_profile_loading")}</p>
        ) : null}
        {load.state === "missing" ? (
          <section className="card space-y-2 text-center">
            <h1 className="text-xl font-semibold">
              {t("public_profile_missing")}
            </h1>
            <p>{t("public_profile_missing_text")}</p>
            <a className="btn-secondary inline-block" href="/">
              {t("public_return_home")}
            </a>
          </section>
        ) : null}
        {load.state === "found" ? (
          <ProfileCard
            profile={load.profile}
            note={note}
            language={language}
            t={t}
          />
        ) : null}
      </main>
    </div>
  );
}

function ProfileCard({
  profile,
  note,
  language,
  t,
}: {
  profile: PublicProfile;
  note: LoreNote;
  language: string;
  t: Translate;
}) {
  return (
    <section className="card space-y-4">
      <div className="flex items-center gap-4">
        {profile.photoURL ? (
          <img
            src={profile.photoURL}
            alt=""
            referrerPolicy="no-referrer"
            className="h-16 w-16 rounded-full object-cover"
          />
        ) : (
          <span
            aria-hidden="true"
            className="grid h-16 w-16 place-items-center rounded-full bg-indigo-600 text-2xl font-bold text-white"
          >
            {initialOf(profile.displayName)}
          </span>
        )}
        <div>
          <p className="text-xs tracking-wide text-slate-500 uppercase">
            {t("public_identity")}
          </p>
          <h1 className="text-2xl font-bold">{profile.displayName}</h1>
          <p className="text-xs text-slate-500">{t("public_entity_name")}</p>
        </div>
      </div>
      {profile.swarmIndex !== null ? (
        <div className="rounded-lg border border-indigo-300 p-3">
          <p className="text-xs tracking-wide uppercase">
            {t("public_swarm_index")}
          </p>
          <p className="text-xl font-bold">#{profile.swarmIndex}</p>
        </div>
      ) : null}
      <div>
        <h2 className="font-semibold">{t("public_badges")}</h2>
        {profile.badges.length ? (
          <ul className="flex flex-wrap gap-2">
            {profile.badges.map((id) => (
              <li
                key={id}
                className="rounded-full bg-amber-100 px-2 py-0.5 text-sm text-amber-900"
              >
                {badgeLabel(id, language)}
              </li>
            ))}
          </ul>
        ) : (
          <p>{t("public_no_badges")}</p>
        )}
      </div>
      <aside
        aria-label={t("public_lore")}
        className="rounded-lg bg-slate-100 p-3 dark:bg-slate-800"
      >
        <h2 className="font-semibold">{t("public_lore")}</h2>
        <p data-lore-id={note.id}>{t(note.text)}</p>
      </aside>
    </section>
  );
}
