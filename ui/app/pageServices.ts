/**
 * The page-wide services the shell starts once beside the account session:
 * the system log with its watchers, the age warden, the public profile
 * upkeep, and the removal flows over the page's cloud client.
 */
import { networkState } from "../foundation/platform/networkState.ts";
import { pageAccount, resetAccountState } from "../account/index.ts";
import { pageAgeWarden } from "../account/age/pageAge.ts";
import { recordFromUser } from "../account/accountRecord.ts";
import type { AgeWarden } from "../account/age/ageWarden.ts";
import type { RemovalDeps } from "../account/removal/accountRemoval.ts";
import { RECENT_LOGIN_SECONDS } from "../account/removal/signInAge.ts";
import { calendarDiagnostics, pageCalendars } from "../calendars/index.ts";
import { reportFirestoreError } from "../account/cloudReachability.ts";
import { resetConversationStore } from "../conversation/store/sharedStore.ts";
import { cloud } from "../foundation/cloud/index.ts";
import { SESSION_KEY } from "../foundation/cloud/auth/session.ts";
import {
  START_LINES,
  watchPage,
} from "../foundation/diagnostics/logWatchers.ts";
import { runDiagnostics } from "../foundation/diagnostics/runDiagnostics.ts";
import {
  systemLog,
  type SystemLog,
} from "../foundation/diagnostics/systemLog.ts";
import { clearLocalKeys } from "../foundation/storage/clearLocal.ts";
import { LOCAL_KEYS } from "../foundation/storage/localKeys.ts";
import {
  startProfileUpkeep,
  type HandleStore,
} from "../sharing/profileUpkeep.ts";

export interface PageServices {
  readonly log: SystemLog;
  readonly warden: AgeWarden;
  readonly handle: HandleStore;
  readonly removal: () => RemovalDeps;
  readonly runDiagnostics: () => Promise<void>;
  readonly calendarCount: () => number;
  /** "Force Sync & Clear Cache": local keys go, queued work and the session are the client's. */
  readonly forceSync: () => Promise<void>;
}

let services: PageServices | null = null;

export function pageServices(): PageServices {
  if (services) return services;
  const log = systemLog();
  for (const [line, type] of START_LINES) log.add(line, type);
  watchPage((msg, type, sensitive) => log.add(msg, type, sensitive), {
    win: window,
    console,
  });
  const account = pageAccount();
  const client = cloud();
  const network = networkState();
  const online = () => account.store.get().cloudOnline && network.online();
  services = {
    log,
    warden: pageAgeWarden(),
    handle: startProfileUpkeep(account.store, client.functions),
    removal: () => ({
      auth: client.auth,
      db: client.db,
      online,
      recentLoginSeconds: RECENT_LOGIN_SECONDS,
      hold: () => services!.warden.hold(),
      forgetLocalData: () => {
        // The session key is the cloud client's: removing it would sign the
        // person out in the middle of the operation.
        clearLocalKeys([SESSION_KEY]);
        resetConversationStore();
        resetAccountState(account.store.get().userKey);
        account.store.set((state) => ({
          accountRecord: state.user ? recordFromUser(state.user) : null,
        }));
      },
    }),
    runDiagnostics: () =>
      runDiagnostics({
        add: (msg, type, sensitive) => log.add(msg, type, sensitive),
        online: () => network.online(),
        uid: () => account.store.get().user?.uid ?? null,
        db: client.db,
        reportFirestoreError: (error, operation, path) =>
          reportFirestoreError(
            error,
            operation as never,
            path,
            client.currentUser(),
          ),
        calendarLines: () => calendarDiagnostics(pageCalendars().get()),
        hostName: () => window.location.hostname,
        userAgent: () => navigator.userAgent,
      }),
    calendarCount: () => pageCalendars().get().accounts.length,
    forceSync: async () => {
      // Feedback the person was told "will sync" is kept for the next start.
      clearLocalKeys([SESSION_KEY, LOCAL_KEYS.pendingFeedback.name]);
      try {
        await client.auth.signOut();
      } catch (error) {
        console.error("Sign out during reset failed:", error);
      }
      window.location.reload();
    },
  };
  return services;
}
