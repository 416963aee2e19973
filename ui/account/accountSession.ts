/**
 * The account side of the window, started once: the user-change listener
 * with the per-account reset, the profile sync, the debounced cloud sync,
 * the visit log, the reachability retry and the start-up sign-ins (a
 * pending redirect result, "/home-guest").
 */
import {
  networkState,
  type NetworkState,
} from "../foundation/platform/networkState.ts";
import type { CloudClient, CloudUser } from "../foundation/cloud/index.ts";
import type {
  DesktopBridge,
  PlatformKind,
} from "../foundation/platform/platform.ts";
import type { AuthStatus } from "../foundation/startup/authStatus.ts";
import {
  ACCOUNT_KEYS,
  LEGACY_KEYS,
  LOCAL_KEYS,
  readKey,
  removeKey,
} from "../foundation/storage/localKeys.ts";
import { nextRecord } from "./accountRecord.ts";
import { resetAccountState } from "./accountReset.ts";
import type { AccountSettings } from "./accountSettings.ts";
import {
  perAccountDefaults,
  createAccountStore,
  initialAccountState,
  type AccountState,
  type AccountStore,
} from "./accountState.ts";
import { probeCloudConnection } from "./cloudReachability.ts";
import { startCloudSync } from "./cloudSync.ts";
import type { MobileShellAccount } from "./mobileShellAccount.ts";
import { ProfileSync } from "./profileSync.ts";
import { MESSAGES, errorMessage } from "./signInErrors.ts";
import { createSignInActions, type SignInActions } from "./signInActions.ts";
import { userKeyOf } from "./userKey.ts";
import { followVisitLog } from "./visitLog.ts";

export const REACHABILITY_RETRY_MS = 30_000;

export interface AccountSessionOptions {
  readonly client: Pick<CloudClient, "auth" | "db" | "functions">;
  readonly platform: () => PlatformKind;
  readonly desktopBridge: () => DesktopBridge | undefined;
  readonly shell: () => MobileShellAccount | undefined;
  readonly settings: AccountSettings;
  readonly origin: string;
  readonly showRedirectButton: boolean;
  /** The location path at start ("/home-guest" signs a guest in). */
  readonly startPath: string;
  /** The device's network flag; the page's own when absent. */
  readonly network?: NetworkState;
}

export interface AccountSession {
  readonly store: AccountStore;
  readonly actions: SignInActions;
  /** The sign-in state for the start-up screens. */
  readonly authStatus: AuthStatus;
  /** Who opens the workspace's home tab after a sign-in. */
  setSignedInHandler(handler: () => void): void;
  setAchievementHandler(handler: (id: string) => void): void;
  stop(): void;
}

export function startAccountSession(
  options: AccountSessionOptions,
): AccountSession {
  const { client } = options;
  const store = createAccountStore(
    initialAccountState(options.showRedirectButton),
  );
  let onSignedIn = () => {};
  let unlockAchievement: (id: string) => void = () => {};
  const actions = createSignInActions({
    store,
    cloud: client,
    platform: options.platform,
    desktopBridge: options.desktopBridge,
    shell: options.shell,
    settings: options.settings,
    origin: options.origin,
    onSignedIn: () => onSignedIn(),
    unlockAchievement: (id) => unlockAchievement(id),
  });
  const profileSync = new ProfileSync(store, client.db);

  const probe = () => {
    const key = store.get().userKey;
    void probeCloudConnection(client.db).then((online) => {
      if (store.get().userKey === key) store.set({ cloudOnline: online });
    });
  };

  const onUser = (user: CloudUser | null) => {
    const key = userKeyOf(user);
    const changed = key !== store.get().userKey;
    if (changed) {
      store.set({ userKey: key, ...perAccountDefaults() });
      resetAccountState(key);
      for (const legacy of LEGACY_KEYS) removeKey(legacy);
    }
    const state = store.get();
    const patch: { -readonly [K in keyof AccountState]?: AccountState[K] } = {
      user,
      authLoading: false,
      message: null,
    };
    if (user) {
      if (changed && user.isAnonymous) {
        patch.fields = {
          ...state.fields,
          badges: readKey(LOCAL_KEYS.badgesGuest),
          visitLog: readKey(LOCAL_KEYS.visitLogGuest),
        };
      } else if (changed) {
        patch.fullAccountUid = user.uid;
        patch.syncedAccounts = readKey(ACCOUNT_KEYS.syncedAccounts(user.uid));
      }
      if (changed)
        patch.chatToReopen = readKey(ACCOUNT_KEYS.activeChat(user.uid));
      patch.accountRecord = nextRecord(state.accountRecord, user, changed);
    } else {
      patch.accountRecord = null;
      patch.profileLoaded = false;
    }
    store.set(patch);
    profileSync.onUser(user);
    probe();
  };

  const onListenerError = (error: Error) => {
    console.error("Auth State Change Error:", error);
    const text = `${String(error)} ${errorMessage(error)}`;
    store.set({
      authLoading: false,
      message: text.includes("network-request-failed")
        ? MESSAGES.networkFailed
        : errorMessage(error),
    });
  };

  const stopListening = client.auth.onUserChanged(onUser, onListenerError);
  const stopSync = startCloudSync(store, client.db);
  const stopVisits = followVisitLog(store);

  // While the cloud is unreachable (and not over quota), probe every 30 s.
  let retry: ReturnType<typeof setInterval> | null = null;
  const followReachability = () => {
    const { cloudOnline, quotaExceeded } = store.get();
    const wanted = !cloudOnline && !quotaExceeded;
    if (wanted && !retry) retry = setInterval(probe, REACHABILITY_RETRY_MS);
    if (!wanted && retry) {
      clearInterval(retry);
      retry = null;
    }
  };
  const stopReachability = store.subscribe(followReachability);
  // Back on the network: ask the cloud again now rather than at the next retry.
  const network = options.network ?? networkState();
  const stopNetwork = network.subscribe(() => {
    if (network.online()) probe();
  });

  // The live queries notice first when the service goes away or comes back.
  const stopLive =
    client.db.onReachabilityChange?.((reachable) => {
      if (store.get().user) store.set({ cloudOnline: reachable });
    }) ?? (() => {});

  if (options.platform() !== "desktop") void actions.completeRedirectSignIn();

  // "/home-guest" signs a guest in once the sign-in state is known to be empty.
  let guestStarted = options.startPath !== "/home-guest";
  const stopGuestStart = store.subscribe(() => {
    const state = store.get();
    if (guestStarted || state.authLoading) return;
    guestStarted = true;
    if (state.user) return;
    client.auth.signInAnonymously().then(
      () => onSignedIn(),
      (error: unknown) =>
        console.error("Guest homepage sign-in failed:", error),
    );
  });

  const authStatus: AuthStatus = {
    onUserChanged(listener) {
      let told: CloudUser | null | undefined;
      const tell = () => {
        const state = store.get();
        if (state.authLoading || state.user === told) return;
        told = state.user;
        listener(state.user);
      };
      tell();
      return store.subscribe(tell);
    },
    signOut: () => client.auth.signOut(),
  };

  return {
    store,
    actions,
    authStatus,
    setSignedInHandler(handler) {
      onSignedIn = handler;
    },
    setAchievementHandler(handler) {
      unlockAchievement = handler;
    },
    stop() {
      stopListening();
      stopSync();
      stopVisits();
      stopReachability();
      stopNetwork();
      stopLive();
      stopGuestStart();
      if (retry) clearInterval(retry);
      profileSync.stop();
    },
  };
}
