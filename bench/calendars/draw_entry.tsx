// The calendar panel drawing 500 of today's events, for ui_bench.mjs: built
// with esbuild into one script that the benchmark page runs.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { CalendarPanel } from "../../ui/calendars/CalendarPanel.tsx";
import {
  createCalendarStore,
  initialCalendarState,
} from "../../ui/calendars/calendarStore.ts";
import type { CalendarEvent, CalendarState } from "../../ui/calendars/types.ts";
import { createNoticeStore } from "../../ui/foundation/notices/notices.ts";
import { createSafeStorage } from "../../ui/foundation/storage/safeStorage.ts";

const accounts = Array.from({ length: 5 }, (_, i) => ({
  id: `google-${i}`,
  email: `bench-${i}@example.test`,
  provider: "google" as const,
  token: "t",
}));

function events(count: number): CalendarEvent[] {
  const now = new Date();
  return Array.from({ length: count }, (_, i) => {
    const start = new Date(
      now.getFullYear(),
      now.getMonth(),
      now.getDate(),
      8,
      i % 600,
    );
    const account = accounts[i % accounts.length]!;
    return {
      id: `event-${i}`,
      summary: i % 7 === 0 ? `📝 Task: Chore ${i}` : `Meeting ${i}`,
      description: `Notes for meeting ${i}\n\n(Created via Glimmet Den) [Glimmet Den Signature: Deploy-Alpha]`,
      start: { dateTime: start.toISOString() },
      end: { dateTime: new Date(start.getTime() + 1_800_000).toISOString() },
      provider: "google",
      accountId: account.id,
      accountEmail: account.email,
      isFromGlimmetDen: true,
    };
  });
}

// A store whose operations are never called here: the panel only needs one to hand.
const store = createCalendarStore({
  user: () => null,
  settings: { oauthUrl: "", calendarApiUrl: "", builtInClientId: "" },
  origin: location.origin,
  platform: () => "browser",
  transport: {
    relay: () => Promise.reject(new Error("offline")),
    direct: () => Promise.reject(new Error("offline")),
  },
  fetchConfig: () => Promise.reject(new Error("offline")),
  apiUrl: (path) => path,
  openWindow: () => null,
  screen: () => ({ width: 1280, height: 800 }),
  desktopLink: () => undefined,
  storage: createSafeStorage(() => undefined),
  notices: createNoticeStore(),
  log: () => undefined,
  now: () => new Date(),
  nonce: () => "n",
  random: () => 0,
  desktopCancelled: () => false,
});

declare global {
  interface Window {
    drawCalendarPanel(count: number): number;
  }
}

/** Milliseconds from render to laid-out page (React commit, style, layout). */
window.drawCalendarPanel = (count) => {
  const state: CalendarState = {
    ...initialCalendarState(true, ""),
    accounts,
    listOwner: "bench",
    events: events(count),
  };
  const host = document.createElement("div");
  host.className = "card w-full max-w-xl";
  document.body.append(host);
  const root = createRoot(host);
  const start = performance.now();
  flushSync(() =>
    root.render(<CalendarPanel store={store} state={state} language="en" />),
  );
  void document.body.getBoundingClientRect().height;
  const took = performance.now() - start;
  // The panel draws a long day a page at a time (60 rows, more on scrolling).
  if (
    host.querySelectorAll("[data-calendar-event]").length !==
    Math.min(count, 60)
  )
    throw new Error("the first page of events was not drawn");
  root.unmount();
  host.remove();
  return took;
};
