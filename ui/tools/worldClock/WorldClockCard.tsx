import { useId, useMemo, useState } from "react";
import { translator, type TextKey } from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import type { CityRow } from "./cities.ts";
import { findCity } from "./cityMatch.ts";
import { clockView, comparisonRows, type ZoneBox } from "./clockView.ts";
import { useSecond } from "./ticker.ts";
import { clockTime } from "./zones.ts";

const BADGES = {
  Tomorrow: "tool_clock_tomorrow",
  Yesterday: "tool_clock_yesterday",
} as const satisfies Record<NonNullable<ZoneBox["badge"]>, TextKey>;

function Box({
  box,
  testId,
  t,
}: {
  box: ZoneBox;
  testId: string;
  t: (key: TextKey) => string;
}) {
  return (
    <div
      className="min-w-0 flex-1 rounded-xl bg-slate-100 p-3 dark:bg-slate-800"
      data-clock-box={testId}
    >
      <p className="text-xs font-semibold text-slate-500 dark:text-slate-400">
        {box.flag ? <span aria-hidden="true">{box.flag} </span> : null}
        {box.label}
        {box.badge ? (
          <span className="ml-2 rounded-full bg-amber-200 px-2 py-0.5 text-[10px] font-bold text-amber-900">
            {t(BADGES[box.badge])}
          </span>
        ) : null}
      </p>
      <p className="font-mono text-2xl font-bold tabular-nums">{box.time}</p>
      <p className="text-sm text-slate-600 dark:text-slate-300">{box.date}</p>
    </div>
  );
}

/** The two boxes and the difference line: the only part that changes each second. */
function LiveClock({
  city,
  language,
}: {
  city: CityRow | null;
  language: string;
}) {
  const t = translator(language);
  const view = clockView(city, new Date(useSecond()), { language });
  return (
    <>
      <div className="flex flex-col gap-3 sm:flex-row">
        <Box box={view.local} testId="local" t={t} />
        <Box box={view.remote} testId="remote" t={t} />
      </div>
      {view.difference ? (
        <p className="text-sm" data-clock-difference>
          <span className="font-semibold">{t("tool_clock_difference")}</span>
          {view.difference}
        </p>
      ) : null}
    </>
  );
}

function Comparisons({
  city,
  id,
  language,
}: {
  city: CityRow | null;
  id: string;
  language: string;
}) {
  const t = translator(language);
  const now = new Date(useSecond());
  return (
    <section id={id} aria-label={t("tool_clock_comparisons")}>
      <h4 className="mb-1 text-sm font-bold">{t("tool_clock_comparisons")}</h4>
      <ul className="space-y-1 text-sm">
        {comparisonRows(city).map((zone) => (
          <li key={zone.name} className="flex justify-between gap-2">
            <span>
              <span aria-hidden="true">{zone.flag}</span> {zone.name}
            </span>
            <span className="font-mono tabular-nums">
              {clockTime(now, zone.timeZone, language)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The world clock: local time beside the asked city's (or UTC), redrawn every second. */
export default function WorldClockCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const city = useMemo(() => findCity(prompt), [prompt]);
  const [comparing, setComparing] = useState(false);
  const listId = useId();

  return (
    <div className="space-y-3">
      <LiveClock city={city} language={language} />
      <button
        type="button"
        className="btn-secondary"
        aria-expanded={comparing}
        aria-controls={listId}
        onClick={() => setComparing((open) => !open)}
      >
        {comparing ? t("tool_clock_hide") : t("tool_clock_compare")}
      </button>
      {comparing ? (
        <Comparisons city={city} id={listId} language={language} />
      ) : null}
    </div>
  );
}
