import { useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { Festival } from "../content/festivals.ts";
import type { DailyDigest } from "../digest.ts";
import { MemeStrip } from "./MemeStrip.tsx";
import { TodaysFlow, type WeekEvent } from "./TodaysFlow.tsx";

export type DailyTab = "summary" | "meme";
const TABS: readonly DailyTab[] = ["summary", "meme"];

/** The daily page: its two tabs, the panels placed beside them, and the way back. */
export function DailyPage({
  language,
  digest,
  tab,
  onTab,
  onClose,
  weekEvents,
  onAddFestival,
  aside,
  locale,
}: {
  language: string;
  digest: DailyDigest;
  tab: DailyTab;
  onTab: (tab: DailyTab) => void;
  onClose: () => void;
  weekEvents?: readonly WeekEvent[];
  onAddFestival?: (festival: Festival) => void;
  /** Panels beside the tabs (the city of the week, the calendar). */
  aside?: ReactNode;
  locale?: string;
}) {
  const t = translator(language);
  const id = useId();
  const tabRefs = useRef<Record<DailyTab, HTMLButtonElement | null>>({
    summary: null,
    meme: null,
  });
  // Arrow keys move between the tabs, as a tab list does.
  const onTabKey = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const next = TABS[(TABS.indexOf(tab) + 1) % TABS.length]!;
    onTab(next);
    tabRefs.current[next]?.focus();
  };
  return (
    <section
      className="daily-page flex min-h-0 flex-1 flex-col overflow-y-auto"
      aria-labelledby={`${id}-title`}
      data-daily-page
    >
      <div className="mx-auto w-full max-w-6xl space-y-6 p-4 md:p-6">
        <header className="flex flex-wrap items-center justify-between gap-3">
          <h1 id={`${id}-title`} className="text-2xl font-bold">
            {t("about_the_day")}
          </h1>
          <div
            role="tablist"
            aria-label={t("about_the_day")}
            className="flex gap-1"
            onKeyDown={onTabKey}
          >
            {TABS.map((name) => (
              <button
                key={name}
                ref={(el) => {
                  tabRefs.current[name] = el;
                }}
                type="button"
                role="tab"
                id={`${id}-tab-${name}`}
                aria-selected={tab === name}
                aria-controls={`${id}-panel`}
                tabIndex={tab === name ? 0 : -1}
                className="tab-button"
                onClick={() => onTab(name)}
              >
                {name === "summary" ? t("todays_flow") : t("meme_strip")}
                {name === "meme" ? " " : null}
                {name === "meme" ? (
                  <span className="rounded bg-pink-500 px-1 text-[10px] font-bold text-white">
                    NEW
                  </span>
                ) : null}
              </button>
            ))}
          </div>
        </header>
        <div className="grid gap-6 xl:grid-cols-[minmax(0,1fr)_20rem]">
          <div
            role="tabpanel"
            id={`${id}-panel`}
            aria-labelledby={`${id}-tab-${tab}`}
          >
            {tab === "summary" ? (
              <TodaysFlow
                language={language}
                digest={digest}
                {...(weekEvents ? { weekEvents } : {})}
                {...(onAddFestival ? { onAddFestival } : {})}
              />
            ) : (
              <MemeStrip
                language={language}
                today={digest.today}
                {...(locale ? { locale } : {})}
              />
            )}
          </div>
          {aside ? <aside className="space-y-6">{aside}</aside> : null}
        </div>
        <footer className="flex justify-center pt-4 pb-8">
          <button type="button" className="btn-primary" onClick={onClose}>
            Return to Matrix
          </button>
        </footer>
      </div>
    </section>
  );
}
