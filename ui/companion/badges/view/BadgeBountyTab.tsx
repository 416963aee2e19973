import { useState, useSyncExternalStore } from "react";
import { translate, translator } from "../../../foundation/i18n/translate.ts";
import {
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../../../foundation/storage/localKeys.ts";
import type { BadgeAccount } from "../badgeAccount.ts";
import type { BadgeSession } from "../badgeSession.ts";
import {
  BADGES,
  PARTITIONS,
  PARTITION_TEXT,
  badgeTextKeys,
  normalisedBadges,
  partitionCounts,
  type Partition,
} from "../badgeTable.ts";
import { BadgeTutorial } from "./BadgeTutorial.tsx";
import { ResetBadges } from "./ResetBadges.tsx";

export const FOUNDER_AFTER_MS = 1_000;

/** The "Badge Bounty" settings tab: partitions, their badges, the reset. */
export function BadgeBountyTab(props: {
  language: string;
  account: BadgeAccount;
  session: BadgeSession;
}) {
  const t = translator(props.language);
  const state = useSyncExternalStore(
    props.account.subscribe,
    props.account.get,
  );
  const [open, setOpen] = useState<Partition | null>(null);
  const [tutorial, setTutorial] = useState(
    () => !readKey(LOCAL_KEYS.seenBadgesTutorial),
  );
  const counts = partitionCounts(state.badges);
  const earned = new Set(normalisedBadges(state.badges));

  const openPartition = (partition: Partition) => {
    setOpen(partition);
    if (partition === "elite") {
      setTimeout(
        () => props.session.awardBadge("alpha_founder"),
        FOUNDER_AFTER_MS,
      );
    }
  };

  return (
    <div className="space-y-4">
      {open === null ? (
        <section className="card space-y-3" aria-labelledby="directories-title">
          <h4 id="directories-title" className="font-bold">
            {t("badge_directories")}
          </h4>
          <p className="text-sm">{t("badge_directories_desc")}</p>
          <div className="grid gap-2 sm:grid-cols-3">
            {PARTITIONS.map((partition) => (
              <button
                key={partition}
                type="button"
                className="choice-card"
                data-partition={partition}
                onClick={() => openPartition(partition)}
              >
                <span className="font-semibold">
                  {t(PARTITION_TEXT[partition])}
                </span>
                <span className="font-mono text-sm">
                  {counts[partition].earned}/{counts[partition].total}
                </span>
              </button>
            ))}
          </div>
        </section>
      ) : (
        <section className="card space-y-3" aria-labelledby="partition-title">
          <button
            type="button"
            className="btn-secondary"
            onClick={() => setOpen(null)}
          >
            {t("back_to_directories")}
          </button>
          <h4 id="partition-title" className="font-bold">
            {t(PARTITION_TEXT[open])}
          </h4>
          <p className="text-xs tracking-widest uppercase">
            {t("current_directory_access")}
          </p>
          <ul className="space-y-2">
            {BADGES.filter((b) => b.partition === open).map((badge) => {
              const keys = badgeTextKeys(badge.id);
              const unlocked = earned.has(badge.id);
              return (
                <li
                  key={badge.id}
                  data-badge={badge.id}
                  data-unlocked={unlocked}
                  className="flex gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
                >
                  <span
                    aria-hidden="true"
                    className={`text-3xl ${unlocked ? "" : "opacity-40 grayscale"}`}
                  >
                    {badge.icon}
                  </span>
                  <div className="min-w-0 space-y-1">
                    <p className="text-xs font-bold uppercase">
                      {t(unlocked ? "status_unlocked" : "status_locked")}
                    </p>
                    <p className="font-semibold">
                      {translate(keys.name, props.language)}
                    </p>
                    <p className="text-sm">
                      {translate(keys.desc, props.language)}
                    </p>
                    <p className="text-sm text-slate-500 dark:text-slate-400">
                      <span className="font-semibold">
                        {t("how_to_get_it")}
                      </span>{" "}
                      {translate(keys.hint, props.language)}
                    </p>
                  </div>
                </li>
              );
            })}
          </ul>
        </section>
      )}
      <ResetBadges session={props.session} playGames={state.playGames} />
      {tutorial ? (
        <BadgeTutorial
          language={props.language}
          onClose={() => {
            writeKey(LOCAL_KEYS.seenBadgesTutorial, true);
            setTutorial(false);
          }}
        />
      ) : null}
    </div>
  );
}
