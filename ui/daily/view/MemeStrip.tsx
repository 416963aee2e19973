import { useId, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { isDayText } from "../days.ts";
import { effectiveMeme, memeForDate } from "../meme.ts";
import { MEME_STYLES } from "../memeStorage.ts";
import { useMemeStrip } from "../useMemeStrip.ts";
import { MemeCard } from "./MemeCard.tsx";
import { MemeEditor } from "./MemeEditor.tsx";
import { TimeTunnel } from "./TimeTunnel.tsx";

const MILESTONES = [
  { day: "01-28", label: "jan_28", name: "golden_dandelion" },
  { day: "06-07", label: "jun_7", name: "legendary_67" },
  { day: "04-01", label: "apr_1", name: "the_rickroll" },
  { day: "10-31", label: "oct_31", name: "spooky_skeleton" },
] as const;

/** "Meme Strip": the meme of any day, the person's edits and the time tunnel. */
export function MemeStrip({
  language,
  today,
  locale,
}: {
  language: string;
  today: string;
  locale?: string;
}) {
  const t = translator(language);
  const id = useId();
  const [state, actions] = useMemeStrip(today);
  const [editing, setEditing] = useState(false);
  const year = today.slice(0, 4);
  const meme = memeForDate(state.selected);
  const override = state.captions[state.selected];
  const shown = effectiveMeme(meme, override);
  const pinned = state.pins.includes(state.selected);
  const milestone = (day: string, label: string, name: string) => (
    <button
      key={day}
      type="button"
      className="daily-milestone rounded-lg border border-slate-300 p-2 dark:border-slate-700 text-left"
      aria-pressed={state.selected === day}
      onClick={() => actions.select(day)}
    >
      <span className="block text-xs font-semibold uppercase">{label}</span>
      <span className="block font-bold">{name}</span>
    </button>
  );

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="max-w-2xl space-y-1">
          <h2 className="text-xl font-bold">{t("meme_of_the_day")}</h2>
          <p className="text-sm text-slate-600 dark:text-slate-300">
            {t("meme_strip_desc")}
          </p>
        </div>
        <div role="group" aria-label={t("meme_style")} className="flex gap-1">
          {MEME_STYLES.map((style) => (
            <button
              key={style}
              type="button"
              className="tab-button"
              aria-pressed={state.style === style}
              onClick={() => actions.setStyle(style)}
            >
              {style}
            </button>
          ))}
        </div>
      </header>

      <section aria-labelledby={`${id}-milestones`} className="space-y-2">
        <h3 id={`${id}-milestones`} className="text-xs font-bold tracking-wide">
          {t("legendary_milestones")}
        </h3>
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-5">
          {MILESTONES.map((m) =>
            milestone(`${year}-${m.day}`, t(m.label), t(m.name)),
          )}
          {milestone(today, t("today"), t("active_live_stream"))}
        </div>
      </section>

      <div className="grid gap-6 lg:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
        <section aria-label={t("spotlight")} className="card space-y-3">
          <h3 className="text-lg font-bold">{t("spotlight")}</h3>
          <p>
            {t("active_for")}{" "}
            <strong data-spotlight-day>{state.selected}</strong>
          </p>
          <label className="block text-sm">
            <span className="sr-only">Spotlight date</span>
            <input
              type="date"
              className="text-field"
              value={state.selected}
              onChange={(e) =>
                isDayText(e.target.value) && actions.select(e.target.value)
              }
            />
          </label>
          <button
            type="button"
            className="btn-secondary"
            aria-pressed={pinned}
            onClick={() =>
              pinned
                ? actions.unpin(state.selected)
                : actions.pin(state.selected)
            }
          >
            📌 {t(pinned ? "pinned" : "pin")}
          </button>
        </section>

        <section aria-label={t("meme_headline")} className="space-y-3">
          <div className="flex items-center justify-between gap-2">
            <div>
              <p className="text-xs font-semibold uppercase">
                {t("meme_headline")}
              </p>
              <h3 className="text-lg font-bold" data-meme-headline>
                {shown.title}
              </h3>
            </div>
            <button
              type="button"
              className="btn-secondary"
              aria-expanded={editing}
              onClick={() => setEditing(!editing)}
            >
              {t(editing ? "save_text" : "custom_text")}
            </button>
          </div>
          <MemeCard meme={shown} style={state.style} day={state.selected} />
          {editing ? (
            <MemeEditor
              language={language}
              meme={meme}
              shown={shown}
              override={override}
              actions={actions}
              onDone={() => setEditing(false)}
            />
          ) : null}
        </section>
      </div>

      <TimeTunnel
        language={language}
        state={state}
        actions={actions}
        {...(locale ? { locale } : {})}
      />
    </div>
  );
}
