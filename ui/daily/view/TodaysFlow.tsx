import { fill, translator } from "../../foundation/i18n/translate.ts";
import type { Festival } from "../content/festivals.ts";
import type { DailyDigest } from "../digest.ts";

/** A linked calendar's event on a day of this week. */
export interface WeekEvent {
  readonly day: string;
  readonly title: string;
}

/** "Today's Flow": the word, the fact, the quotation, the week and the day's celebrations. */
export function TodaysFlow({
  language,
  digest,
  weekEvents = [],
  onAddFestival,
}: {
  language: string;
  digest: DailyDigest;
  weekEvents?: readonly WeekEvent[];
  /** Adds a celebration to a linked calendar; without it no button shows. */
  onAddFestival?: (festival: Festival) => void;
}) {
  const t = translator(language);
  const weekDays = new Set(digest.weekInfo.map((d) => d.date));
  const upcoming = [
    ...digest.weekInfo.flatMap((day) =>
      day.events.map((e) => ({
        key: `${day.date}-${e.name}`,
        label: day.label,
        title: e.name,
        personal: false,
      })),
    ),
    ...weekEvents
      .filter((e) => weekDays.has(e.day))
      .map((e, i) => ({
        key: `personal-${i}`,
        label: digest.weekInfo.find((d) => d.date === e.day)!.label,
        title: e.title,
        personal: true,
      })),
  ];
  return (
    <div className="space-y-6">
      <div className="grid gap-4 md:grid-cols-2">
        <section className="card space-y-2" aria-labelledby="daily-lexicon">
          <h3 id="daily-lexicon" className="text-sm font-bold uppercase">
            {t("daily_lexicon")}
          </h3>
          <p className="text-2xl font-bold" data-daily-word>
            {digest.word.word}
          </p>
          <p className="italic">“{digest.word.definition}”</p>
        </section>
        <section className="card space-y-2" aria-labelledby="daily-revelation">
          <h3 id="daily-revelation" className="text-sm font-bold uppercase">
            {t("daily_revelation")}
          </h3>
          <p className="font-semibold" data-daily-fact>
            {digest.fact.title}
          </p>
          <p>{digest.fact.text}</p>
        </section>
      </div>
      <figure className="card space-y-1">
        <blockquote className="text-lg italic" data-daily-quote>
          “{digest.quote.text}”
        </blockquote>
        <figcaption className="text-sm font-semibold">
          — {digest.quote.author}
        </figcaption>
      </figure>
      <section className="card space-y-3" aria-labelledby="daily-week">
        <h3 id="daily-week" className="text-sm font-bold uppercase">
          {t("this_week_at_glimmet_den")}
        </h3>
        <ol className="grid grid-cols-7 gap-1" aria-label={t("flow_this_week")}>
          {digest.weekInfo.map((day) => (
            <li
              key={day.date}
              className={`daily-day rounded-lg border border-slate-300 p-2 dark:border-slate-700 text-center text-xs ${day.visited ? "daily-day-visited" : ""} ${day.date === digest.today ? "daily-day-today" : ""}`}
              aria-current={day.date === digest.today ? "date" : undefined}
              aria-label={
                day.visited
                  ? fill(t("flow_day_visited"), {
                      label: day.label,
                      date: day.date,
                    })
                  : `${day.label} ${day.date}`
              }
              data-visited={day.visited}
            >
              {day.label}
            </li>
          ))}
        </ol>
        <p className="text-sm font-semibold">{t("upcoming_this_week")}</p>
        {upcoming.length === 0 ? (
          <p className="text-sm">{t("quiet_week_ahead")}</p>
        ) : (
          <ul className="space-y-1 text-sm">
            {upcoming.map((item) => (
              <li key={item.key}>
                <span className="font-semibold">{item.label}</span> {item.title}
                {item.personal ? (
                  <span className="ml-2 rounded bg-indigo-100 px-1 text-xs text-indigo-900">
                    {t("personal")}
                  </span>
                ) : null}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="card space-y-3" aria-labelledby="daily-celebrations">
        <h3 id="daily-celebrations" className="text-sm font-bold uppercase">
          {t("global_celebrations")}
        </h3>
        {digest.festivals.length > 0 ? (
          <ul className="space-y-3">
            {digest.festivals.map((festival) => (
              <li
                key={festival.name}
                className="flex flex-wrap items-start justify-between gap-2"
              >
                <div>
                  <p className="font-semibold">{festival.name}</p>
                  <p className="text-sm">{festival.desc}</p>
                </div>
                {onAddFestival ? (
                  <button
                    type="button"
                    className="btn-secondary"
                    onClick={() => onAddFestival(festival)}
                  >
                    {t("add_to_calendar")}
                  </button>
                ) : null}
              </li>
            ))}
          </ul>
        ) : (
          <div className="space-y-2">
            <p className="font-semibold">{t("no_major_festivals")}</p>
            <p className="text-sm">{t("world_always_celebrating")}</p>
            <p className="text-sm font-semibold">{t("upcoming_revelations")}</p>
            <ul className="text-sm">
              {digest.upcomingFestivals.map((f) => (
                <li key={f.date}>
                  {f.name} <span className="text-slate-500">({f.date})</span>
                </li>
              ))}
            </ul>
          </div>
        )}
      </section>
    </div>
  );
}
