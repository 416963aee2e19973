import { useId, useState } from "react";
import { fill, translator } from "../../foundation/i18n/translate.ts";
import { localeDay, shortWeekday } from "../days.ts";
import { effectiveMeme, memeForDate } from "../meme.ts";
import type { MemeStripActions, MemeStripState } from "../useMemeStrip.ts";
import { isGoldDay } from "../timeline.ts";
import { MemePhoto } from "./MemePhoto.tsx";

const MODES = [
  { mode: "recent", key: "recent_10", icon: "📅" },
  { mode: "range", key: "range", icon: "↔️" },
  { mode: "pinned", key: "my_pins", icon: "📌" },
] as const;

/** "Customizable Time Tunnel": recent days, a range or the pinned days. */
export function TimeTunnel({
  language,
  state,
  actions,
  locale,
}: {
  language: string;
  state: MemeStripState;
  actions: MemeStripActions;
  locale?: string;
}) {
  const t = translator(language);
  const id = useId();
  const [pinDraft, setPinDraft] = useState("");
  const count = state.days.length;
  return (
    <section aria-labelledby={`${id}-title`} className="card space-y-4">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 id={`${id}-title`} className="text-lg font-bold">
          {t("customizable_time_tunnel")}
        </h3>
        <p
          className="text-sm font-semibold"
          aria-live="polite"
          data-tunnel-count={count}
        >
          {count} {t(count === 1 ? "date_selected" : "dates_selected")}
        </p>
      </div>
      <div
        role="group"
        aria-label={t("tunnel_mode")}
        className="flex flex-wrap gap-2"
      >
        {MODES.map(({ mode, key, icon }) => (
          <button
            key={mode}
            type="button"
            className="tab-button"
            aria-pressed={state.mode === mode}
            onClick={() => actions.setMode(mode)}
          >
            <span aria-hidden="true">{icon}</span> {t(key)}
          </button>
        ))}
      </div>
      {state.mode === "range" ? (
        <div className="space-y-2">
          <p className="font-semibold">{t("generate_range_max")}</p>
          <p className="text-sm text-slate-500 dark:text-slate-400">
            {t("auto_generates_trail")}
          </p>
          <div className="flex flex-wrap gap-3">
            <label className="text-sm">
              <span className="block font-semibold">{t("start_date")}</span>
              <input
                type="date"
                className="text-field"
                value={state.range.start}
                onChange={(e) =>
                  actions.setRange({ ...state.range, start: e.target.value })
                }
              />
            </label>
            <label className="text-sm">
              <span className="block font-semibold">{t("end_date")}</span>
              <input
                type="date"
                className="text-field"
                value={state.range.end}
                onChange={(e) =>
                  actions.setRange({ ...state.range, end: e.target.value })
                }
              />
            </label>
          </div>
        </div>
      ) : null}
      {state.mode === "pinned" ? (
        <div className="space-y-2">
          <p className="font-semibold">{t("your_hand_picked_dates")}</p>
          <div className="flex flex-wrap items-end gap-2">
            <button
              type="button"
              className="btn-secondary"
              disabled={state.pins.includes(state.selected)}
              onClick={() => actions.pin(state.selected)}
            >
              📌 {t("pin_spotlight")} ({state.selected})
            </button>
            <label className="text-sm">
              <span className="sr-only">Date to pin</span>
              <input
                type="date"
                className="text-field"
                value={pinDraft}
                onChange={(e) => setPinDraft(e.target.value)}
              />
            </label>
            <button
              type="button"
              className="btn-secondary"
              onClick={() => {
                actions.pin(pinDraft);
                setPinDraft("");
              }}
            >
              {t("pin")}
            </button>
          </div>
        </div>
      ) : null}
      {count === 0 ? (
        <div className="rounded-lg border border-dashed border-slate-300 p-4 text-center dark:border-slate-700">
          <p className="font-semibold">{t("no_dates_match")}</p>
          <p className="text-sm text-slate-500 dark:text-slate-400">
            {t("modify_dates_hint")}
          </p>
        </div>
      ) : (
        <ul className="grid gap-2 sm:grid-cols-2" aria-label={t("tunnel_days")}>
          {state.days.map((day) => {
            const override = state.captions[day];
            const meme = effectiveMeme(memeForDate(day), override);
            return (
              <li key={day} className="flex items-stretch gap-1">
                <button
                  type="button"
                  className="daily-tile flex min-w-0 flex-1 items-center gap-3 rounded-lg border border-slate-300 p-2 dark:border-slate-700 text-left"
                  aria-pressed={state.selected === day}
                  data-day={day}
                  onClick={() => actions.select(day)}
                >
                  <MemePhoto
                    address={meme.imageUrl}
                    title={meme.title}
                    use="tile"
                    className="h-14 w-14 shrink-0 rounded-md"
                  />
                  <span className="min-w-0 space-y-0.5">
                    <span className="block text-sm font-semibold">
                      {shortWeekday(day, locale)} {localeDay(day, locale)}
                      {isGoldDay(day) ? (
                        <span className="ml-2 rounded bg-amber-200 px-1 text-xs text-amber-900">
                          {t("gold")}
                        </span>
                      ) : null}
                      {override ? (
                        <span className="ml-2 rounded bg-indigo-100 px-1 text-xs text-indigo-900">
                          {t("edited")}
                        </span>
                      ) : null}
                    </span>
                    <span className="block truncate text-xs">
                      {meme.topText}
                    </span>
                    <span className="block truncate text-xs">
                      {meme.bottomText}
                    </span>
                  </span>
                </button>
                {state.mode === "pinned" ? (
                  <button
                    type="button"
                    className="btn-secondary"
                    aria-label={fill(t("tunnel_unpin_day"), { day })}
                    title={t("tunnel_unpin")}
                    onClick={() => actions.unpin(day)}
                  >
                    ✕
                  </button>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      <footer className="space-y-1 text-sm">
        <p className="font-semibold">{t("choose_custom_calendar_dates")}</p>
        <p className="text-slate-500 dark:text-slate-400">
          {t("time_tunnel_hint")}
        </p>
      </footer>
    </section>
  );
}
