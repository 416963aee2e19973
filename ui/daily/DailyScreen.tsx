/**
 * The daily page wired to the window's account and, for members, the
 * linked calendars, and the city of the week beside it. The shell loads
 * this module lazily: the content tables and the page travel in a chunk of
 * their own.
 */
import { lazy, Suspense, useMemo, useState, type ReactNode } from "react";
import { pageAccount, useAccountState } from "../account/index.ts";
import { dailyDigest, type DailyDigest } from "./digest.ts";
import { useToday } from "./useToday.ts";
import { DailyPage, type DailyTab } from "./view/DailyPage.tsx";
import "./daily.css";

// The tab outlives the page (it is closed and opened again).
let lastTab: DailyTab = "summary";

export default function DailyScreen({
  language,
  member,
  onClose,
}: {
  language: string;
  /** A signed-in member (not a guest): the calendar panel shows. */
  member: boolean;
  onClose: () => void;
}) {
  const [tab, setTab] = useState(lastTab);
  const account = useAccountState(pageAccount().store);
  const now = useToday();
  const visitLog = account.fields.visitLog;
  const digest = useMemo(() => dailyDigest(visitLog, now), [visitLog, now]);
  const city = (
    <Suspense fallback={null}>
      <CityOfTheWeek language={language} />
    </Suspense>
  );
  const chooseTab = (next: DailyTab) => {
    lastTab = next;
    setTab(next);
  };
  return member ? (
    <MemberDaily
      language={language}
      digest={digest}
      tab={tab}
      onTab={chooseTab}
      onClose={onClose}
      city={city}
    />
  ) : (
    <DailyPage
      language={language}
      digest={digest}
      tab={tab}
      onTab={chooseTab}
      onClose={onClose}
      aside={city}
    />
  );
}

// Both live in chunks of their own features, loaded when the page shows.
const CityOfTheWeek = lazy(() =>
  import("../tools/cityOfWeek/CityOfTheWeek.tsx").then((m) => ({
    default: m.CityOfTheWeek,
  })),
);
const DailyCalendar = lazy(() =>
  import("../calendars/CalendarHost.tsx").then((m) => ({
    default: m.DailyCalendar,
  })),
);

function MemberDaily(props: {
  language: string;
  digest: DailyDigest;
  tab: DailyTab;
  onTab: (tab: DailyTab) => void;
  onClose: () => void;
  city: ReactNode;
}) {
  return (
    <Suspense fallback={null}>
      <DailyCalendar language={props.language}>
        {(calendar) => (
          <DailyPage
            language={props.language}
            digest={props.digest}
            tab={props.tab}
            onTab={props.onTab}
            onClose={props.onClose}
            weekEvents={calendar.events}
            onAddFestival={(festival) =>
              calendar.addEvent({
                title: festival.name,
                description: festival.desc,
                date: props.digest.today,
              })
            }
            aside={
              <>
                {props.city}
                <div className="card">{calendar.panel}</div>
              </>
            }
          />
        )}
      </DailyCalendar>
    </Suspense>
  );
}
