/**
 * The page's one calendar store, bound to the page's account session, the
 * API service, the browser and (on the desktop) the host. Created on first
 * use, after the first render.
 */
import { accountSettings } from "../account/accountSettings.ts";
import { registerAccountReset } from "../account/accountReset.ts";
import { pageAccount } from "../account/pageAccount.ts";
import { userKeyOf } from "../account/userKey.ts";
import {
  authorizedApiFetch,
  getApiUrl,
  platform,
} from "../foundation/platform/runtime.ts";
import { cloud } from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import { desktopBridge } from "../foundation/platform/platform.ts";
import { safeStorage } from "../foundation/storage/safeStorage.ts";
import { systemLog } from "../foundation/diagnostics/systemLog.ts";
import type { CalendarLog } from "./calendarLog.ts";

// Calendar lines go to the page's system log (the diagnostics tab shows it).
const pageCalendarLog: CalendarLog = (level, text, sensitive) =>
  systemLog().add(text, level, sensitive);
import { calendarSettings } from "./calendarSettings.ts";
import { createCalendarStore, type CalendarStore } from "./calendarStore.ts";
import { RELAY_PATH } from "./calendarTransport.ts";
import {
  desktopLinkCancelled,
  linkCalendarOnDesktop,
} from "./desktopCalendarLink.ts";
import { newNonce } from "./oauthLink.ts";

let store: CalendarStore | null = null;

export function pageCalendars(): CalendarStore {
  if (store) return store;
  const account = pageAccount();
  const client = cloud();
  const current = () => {
    const user = account.store.get().user;
    return user ? { uid: user.uid, isAnonymous: user.isAnonymous } : null;
  };
  const created = createCalendarStore({
    user: current,
    settings: calendarSettings,
    origin: window.location.origin,
    platform: () => (desktopBridge() ? "desktop" : platform),
    transport: {
      relay: (init) => authorizedApiFetch(client, RELAY_PATH, init),
      direct: (url, init) => fetch(url, init),
    },
    fetchConfig: (url) => fetch(url, { credentials: "omit" }),
    apiUrl: getApiUrl,
    openWindow: (url, name, features) => window.open(url, name, features),
    screen: () => ({
      width: window.screen.width,
      height: window.screen.height,
    }),
    desktopLink: () => {
      const bridge = desktopBridge();
      return bridge
        ? () =>
            linkCalendarOnDesktop(bridge, accountSettings.desktopGoogleClientId)
        : undefined;
    },
    storage: safeStorage,
    notices,
    log: pageCalendarLog,
    now: () => new Date(),
    nonce: newNonce,
    random: Math.random,
    desktopCancelled: desktopLinkCancelled,
  });
  store = created;

  // Follows the signed-in member: a change empties the list at once and
  // loads the new member's.
  let followed: string | null | undefined;
  const follow = () => {
    const user = current();
    const key = userKeyOf(user);
    if (key === followed) return;
    followed = key;
    created.setUser(user);
  };
  registerAccountReset("calendars", () => created.setUser(null));
  account.store.subscribe(follow);
  follow();

  window.addEventListener("message", (event) =>
    created.handleMessage(event.origin, event.data),
  );
  return created;
}
