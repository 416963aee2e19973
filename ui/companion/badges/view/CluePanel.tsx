import { useSyncExternalStore } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../../foundation/i18n/translate.ts";
import { DISCOVERIES, type Discoveries } from "../discoveries.ts";

const CLUES: readonly {
  locked: readonly [TextKey, TextKey];
  unlocked: readonly [TextKey, TextKey];
}[] = [
  {
    locked: ["egg1_title_locked", "egg1_desc_locked"],
    unlocked: ["egg1_title_unlocked", "egg1_desc_unlocked"],
  },
  {
    locked: ["egg2_title_locked", "egg2_desc_locked"],
    unlocked: ["egg2_title_unlocked", "egg2_desc_unlocked"],
  },
  {
    locked: ["egg3_title_locked", "egg3_desc_locked"],
    unlocked: ["egg3_title_unlocked", "egg3_desc_unlocked"],
  },
];

/** "Chaos Easter": how many discoveries are found, and a clue for each. */
export function CluePanel(props: {
  discoveries: Discoveries;
  language: string;
}) {
  const t = translator(props.language);
  const { found } = useSyncExternalStore(
    props.discoveries.subscribe,
    props.discoveries.get,
  );
  const count = DISCOVERIES.filter((id) => found.includes(id)).length;
  const percent = Math.round((count / DISCOVERIES.length) * 100);
  return (
    <section className="card space-y-3" aria-labelledby="chaos-easter-title">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h3 id="chaos-easter-title" className="text-lg font-bold">
          {t("chaos_easter_title")}
        </h3>
        <span className="text-sm font-semibold">
          {fill(t("eggs_discovered"), { n: count })}
        </span>
      </header>
      <div className="flex items-center gap-3 text-sm">
        <span>{t("easter_synced")}</span>
        <span className="font-mono">{percent}%</span>
        <div
          role="progressbar"
          aria-label={t("easter_synced")}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="h-2 flex-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800"
        >
          <div
            className="h-full bg-amber-500"
            style={{ width: `${percent}%` }}
          />
        </div>
      </div>
      <ul className="space-y-2">
        {CLUES.map((clue, i) => {
          const open = found.includes(DISCOVERIES[i]!);
          const [title, desc] = open ? clue.unlocked : clue.locked;
          return (
            <li
              key={i}
              data-clue={DISCOVERIES[i]}
              data-unlocked={open}
              className="rounded-xl border border-slate-200 p-3 dark:border-slate-700"
            >
              <p className="font-semibold">
                <span aria-hidden="true">{open ? "🥚 " : "🔒 "}</span>
                {t(title)}
              </p>
              <p className="text-sm text-slate-600 dark:text-slate-300">
                {t(desc)}
              </p>
            </li>
          );
        })}
      </ul>
      {count === DISCOVERIES.length ? (
        <p className="text-center font-black text-amber-600 dark:text-amber-300">
          {t("all_easter_eggs_cracked")}
        </p>
      ) : null}
    </section>
  );
}
