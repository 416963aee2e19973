/**
 * A calendar store for tests, wired as the page wires it but over the real
 * API service, the real account service and the loopback Google fakes: the
 * member signs up with the real cloud client, the relay carries the real
 * identity token, and the consent "window" is the fake's consent page
 * followed the way a browser follows it, its answer relayed as the popup
 * page relays it.
 */
import { authorizedApiFetchWith } from "../../foundation/api/apiUrl.ts";
import type { CloudClient } from "../../foundation/cloud/index.ts";
import {
  device,
  uniqueEmail,
  type Device,
} from "../../foundation/cloud/testing/fixtures.ts";
import {
  createNoticeStore,
  type NoticeStore,
} from "../../foundation/notices/notices.ts";
import { OAUTH_MESSAGE_TYPE } from "../../foundation/startup/popupRelay.ts";
import type { CalendarLogLevel } from "../calendarLog.ts";
import { readCalendarSettings } from "../calendarSettings.ts";
import {
  createCalendarStore,
  type CalendarDeps,
  type CalendarStore,
} from "../calendarStore.ts";
import { RELAY_PATH } from "../calendarTransport.ts";
import { desktopLinkCancelled } from "../desktopCalendarLink.ts";
import { newNonce } from "../oauthLink.ts";
import type { CalendarServices } from "./startCalendarServices.mjs";

export const PASSWORD = "correct-horse-battery";

export interface LogLine {
  readonly level: CalendarLogLevel;
  readonly text: string;
  readonly sensitive: boolean;
}

export interface CalendarHarness {
  readonly store: CalendarStore;
  readonly client: CloudClient;
  readonly device: Device;
  readonly notices: NoticeStore;
  readonly lines: LogLine[];
  /** Consent addresses the store opened, oldest first. */
  readonly opened: string[];
  /** Access tokens the consent handed out (to prove none is logged). */
  readonly tokens: string[];
  /** Follows the last consent address and relays its answer to the store. */
  answerConsent(options?: { origin?: string }): Promise<string>;
  noticeTexts(): string[];
  close(): Promise<void>;
}

/** Notices that stay until the test looks (no timers). */
const keptNotices = () =>
  createNoticeStore({ set: () => 0, clear: () => undefined });

export async function openCalendarHarness(
  services: CalendarServices,
  options: {
    deviceOf?: Device;
    deps?: Partial<CalendarDeps>;
    /** Sign up a member (default) or stay signed out. */
    signUp?: boolean;
  } = {},
): Promise<CalendarHarness> {
  const dev = options.deviceOf ?? device(`${services.url}/cloud`);
  const client = dev.client();
  if (options.signUp !== false)
    await client.auth.signUpWithEmail(uniqueEmail("cal"), PASSWORD);
  const notices = keptNotices();
  const lines: LogLine[] = [];
  const opened: string[] = [];
  const tokens: string[] = [];
  const current = () => {
    const user = client.currentUser();
    return user ? { uid: user.uid, isAnonymous: user.isAnonymous } : null;
  };
  const store = createCalendarStore({
    user: current,
    settings: readCalendarSettings(
      {
        VITE_GOOGLE_OAUTH_URL: services.google["GOOGLE_OAUTH_URL"],
        VITE_GOOGLE_CALENDAR_API_URL:
          services.google["GOOGLE_CALENDAR_API_URL"],
      },
      "",
    ),
    origin: services.url,
    platform: () => "browser",
    transport: {
      relay: (init) =>
        authorizedApiFetchWith(RELAY_PATH, init, {
          identity: client,
          apiUrl: (path) => `${services.url}${path}`,
        }),
      direct: (url, init) => fetch(url, init),
    },
    fetchConfig: (url) => fetch(url, { credentials: "omit" }),
    apiUrl: (path) => `${services.url}${path}`,
    openWindow: (url) => {
      opened.push(url);
      return {};
    },
    screen: () => ({ width: 1280, height: 800 }),
    desktopLink: () => undefined,
    storage: dev.storage,
    notices,
    log: (level, text, sensitive = false) =>
      lines.push({ level, text, sensitive }),
    now: () => new Date(),
    nonce: newNonce,
    random: () => 0,
    desktopCancelled: desktopLinkCancelled,
    ...options.deps,
  });
  const stopFollowing = client.auth.onUserChanged((user) =>
    store.setUser(
      user ? { uid: user.uid, isAnonymous: user.isAnonymous } : null,
    ),
  );
  return {
    store,
    client,
    device: dev,
    notices,
    lines,
    opened,
    tokens,
    async answerConsent({ origin = services.url } = {}) {
      const address = opened[opened.length - 1];
      if (!address) throw new Error("no consent window was opened");
      const response = await fetch(address, { redirect: "manual" });
      const location = response.headers.get("location");
      if (response.status !== 302 || !location)
        throw new Error(
          `consent answered ${response.status}: ${await response.text()}`,
        );
      const target = new URL(location);
      const token = new URLSearchParams(target.hash.slice(1)).get(
        "access_token",
      );
      if (token) tokens.push(token);
      store.handleMessage(origin, {
        type: OAUTH_MESSAGE_TYPE,
        hash: target.hash,
        search: target.search,
      });
      return location;
    },
    noticeTexts: () => notices.list().map((n) => n.text),
    async close() {
      stopFollowing();
      await client.close();
    },
  };
}
