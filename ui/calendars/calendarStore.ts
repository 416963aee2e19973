/**
 * Linked calendars: the accounts of the signed-in member, their events and
 * the operations on them (link, reconnect, remove, synchronise, add and
 * delete an event), as a small observable store.
 *
 * Every operation is tied to the member it started for: after each awaited
 * step it checks that the same member is still signed in and still owns the
 * list (the `Run` it holds), and otherwise stops without writing anything.
 */
import type { NoticeStore } from "../foundation/notices/notices.ts";
import type { PlatformKind } from "../foundation/platform/platform.ts";
import {
  ACCOUNT_KEYS,
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../foundation/storage/localKeys.ts";
import type { SafeStorage } from "../foundation/storage/safeStorage.ts";
import { atLocalDay, localDateText } from "../foundation/dates/localDate.ts";
import { BIRTHDAY_QUOTES, hasBirthdayToday } from "./birthday.ts";
import type { CalendarLog } from "./calendarLog.ts";
import type { CalendarSettings } from "./calendarSettings.ts";
import {
  sendCalendarRequest,
  type CalendarAnswer,
  type CalendarRequest,
  type TransportDeps,
} from "./calendarTransport.ts";
import { localDayOf } from "./eventDisplay.ts";
import {
  createBody,
  createUrl,
  deleteUrl,
  eventTimes,
  eventsOf,
  googleError,
  listUrl,
  startMillis,
} from "./googleCalendarApi.ts";
import {
  consentUrl,
  identityClaims,
  popupFeatures,
  POPUP_NAME,
  randomBase36,
  readConsentAnswer,
  type IdentityClaims,
} from "./oauthLink.ts";
import { OAUTH_MESSAGE_TYPE } from "../foundation/startup/popupRelay.ts";
import { accountsToStore, readStoredAccounts } from "./storedAccounts.ts";
import {
  MAX_ACCOUNTS,
  type CalendarEvent,
  type CalendarState,
  type DeleteTarget,
  type EventDraft,
  type LinkedAccount,
} from "./types.ts";
import { NOTICES } from "./calendarTexts.ts";

export interface CalendarUser {
  readonly uid: string;
  readonly isAnonymous: boolean;
}

/** The desktop host's system-browser consent: the tokens, or a host failure record. */
export type DesktopCalendarLink = () => Promise<{
  accessToken: string;
  idToken: string;
}>;

export interface CalendarDeps {
  readonly user: () => CalendarUser | null;
  readonly settings: CalendarSettings;
  /** The page's own origin: consent answers come from it and return to it + "/app". */
  readonly origin: string;
  readonly platform: () => PlatformKind;
  readonly transport: Omit<TransportDeps, "log">;
  /** GET of the public configuration, without credentials. */
  readonly fetchConfig: (url: string) => Promise<Response>;
  readonly apiUrl: (path: string) => string;
  readonly openWindow: (
    url: string,
    name: string,
    features: string,
  ) => unknown | null;
  readonly screen: () => { width: number; height: number };
  /** The host's calendar consent command, on the desktop. */
  readonly desktopLink: () => DesktopCalendarLink | undefined;
  readonly storage: SafeStorage;
  readonly notices: Pick<NoticeStore, "show">;
  readonly log: CalendarLog;
  readonly now: () => Date;
  readonly nonce: () => string;
  /** A number in [0, 1) for picking the birthday quote. */
  readonly random: () => number;
  /** Turns a desktop host failure into a cancel (true) or a failure (false). */
  readonly desktopCancelled: (failure: unknown) => boolean;
}

export interface CalendarStore {
  get(): CalendarState;
  subscribe(listener: () => void): () => void;
  /** A change of signed-in member (null: signed out). */
  setUser(user: CalendarUser | null): void;
  setEnabled(on: boolean): void;
  loadConfig(): Promise<void>;
  link(): void;
  reconnect(accountId: string): void;
  remove(accountId: string): void;
  /** A window message: the consent window's relayed answer, or anything else. */
  handleMessage(origin: string, data: unknown): void;
  syncAll(): Promise<void>;
  addEvent(draft: EventDraft): Promise<void>;
  toggleChoice(accountId: string): void;
  confirmChoice(): Promise<void>;
  cancelChoice(): void;
  requestDelete(target: DeleteTarget): void;
  cancelDelete(): void;
  confirmDelete(): Promise<void>;
  dismissBirthday(): void;
}

/** The member an operation runs for, and the list epoch it started in. */
interface Run {
  readonly uid: string;
  readonly epoch: number;
}

const preview = (text: string) => `"${text.slice(0, 15)}..."`;
const messageOf = (error: unknown) =>
  error instanceof Error ? error.message : String(error);
const ok = (answer: CalendarAnswer) =>
  answer.kind === "answer" && answer.status >= 200 && answer.status < 300;
const sameEmail = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function initialCalendarState(
  enabled: boolean,
  clientId: string,
): CalendarState {
  return {
    enabled,
    accounts: [],
    failed: new Set(),
    events: [],
    busy: false,
    syncAttempted: false,
    listOwner: null,
    pendingOwner: null,
    clientId,
    chooser: null,
    deleteTarget: null,
    birthdayQuote: null,
    birthdayTriggered: false,
  };
}

export function createCalendarStore(deps: CalendarDeps): CalendarStore {
  const { log, notices } = deps;
  let state = initialCalendarState(
    readKey(LOCAL_KEYS.linkCalendar, deps.storage),
    deps.settings.builtInClientId,
  );
  const listeners = new Set<() => void>();
  // Raised on every change of member: older runs stop writing.
  let epoch = 0;
  let busyRuns = 0;
  let syncGeneration = 0;
  let pendingNonce: string | null = null;
  let autoSyncQueued = false;

  const set = (patch: Partial<CalendarState>) => {
    const before = state;
    state = { ...state, ...patch };
    if (state.accounts !== before.accounts || state.enabled !== before.enabled)
      afterListOrToggleChange(before);
    if (state.events !== before.events) checkBirthday();
    listeners.forEach((listener) => listener());
    queueAutoSync();
  };

  const afterListOrToggleChange = (before: CalendarState) => {
    state = { ...state, syncAttempted: false };
    writeKey(LOCAL_KEYS.linkCalendar, state.enabled, deps.storage);
    const owner = state.listOwner;
    const user = deps.user();
    if (
      state.accounts !== before.accounts &&
      owner !== null &&
      user &&
      !user.isAnonymous &&
      user.uid === owner
    ) {
      writeKey(
        ACCOUNT_KEYS.syncedAccounts(owner),
        accountsToStore(state.accounts),
        deps.storage,
      );
    }
  };

  const checkBirthday = () => {
    if (state.birthdayTriggered || state.events.length === 0) return;
    const today = localDateText(deps.now());
    if (!hasBirthdayToday(state.events, today, localDayOf)) return;
    const index = Math.floor(deps.random() * BIRTHDAY_QUOTES.length);
    state = {
      ...state,
      birthdayTriggered: true,
      birthdayQuote: BIRTHDAY_QUOTES[index] ?? BIRTHDAY_QUOTES[0]!,
    };
  };

  // Synchronises on its own once per toggle or list change, when nothing is shown yet.
  const queueAutoSync = () => {
    if (autoSyncQueued) return;
    autoSyncQueued = true;
    queueMicrotask(() => {
      autoSyncQueued = false;
      const s = state;
      if (
        s.enabled &&
        s.accounts.length > 0 &&
        s.events.length === 0 &&
        !s.syncAttempted &&
        !s.busy
      )
        void syncAll();
    });
  };

  const begin = (): Run | null => {
    const user = deps.user();
    if (!user || user.isAnonymous || user.uid !== state.listOwner) return null;
    return { uid: user.uid, epoch };
  };
  const live = (run: Run) => {
    const user = deps.user();
    return (
      run.epoch === epoch &&
      !!user &&
      !user.isAnonymous &&
      user.uid === run.uid &&
      state.listOwner === run.uid
    );
  };
  const holdBusy = () => {
    busyRuns += 1;
    if (!state.busy) set({ busy: true });
  };
  const releaseBusy = (run: Run) => {
    if (run.epoch !== epoch) return;
    busyRuns = Math.max(0, busyRuns - 1);
    if (busyRuns === 0 && state.busy) set({ busy: false });
  };

  /** Runs `work` with the busy flag held; synchronises afterwards when it answers true. */
  const busyThenSync = async (run: Run, work: () => Promise<boolean>) => {
    holdBusy();
    let synchronise = false;
    try {
      synchronise = await work();
    } finally {
      releaseBusy(run);
    }
    if (synchronise && live(run)) await syncAll(run);
  };

  const send = (request: CalendarRequest) =>
    sendCalendarRequest(request, {
      ...deps.transport,
      log: (level, text) => log(level, text),
    });

  /** Google refused the account's token: it waits for a reconnect. */
  const markRefused = (account: LinkedAccount, status: number) => {
    const current = state.accounts.find((a) => a.id === account.id);
    // A reconnect that replaced the token meanwhile is not undone.
    if (!current || current.token !== account.token) return;
    if (![401, 402, 403, 429].includes(status)) return;
    set({ failed: new Set([...state.failed, account.id]) });
  };

  // --- configuration -------------------------------------------------------

  const readConfig = async (url: string) => {
    const response = await deps.fetchConfig(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const body = (await response.json()) as Record<string, unknown>;
    const clientId =
      typeof body["clientId"] === "string" ? body["clientId"] : "";
    const diagnostics = body["diagnostics"] as
      Record<string, unknown> | undefined;
    const preferred =
      typeof diagnostics?.["preferred"] === "string"
        ? diagnostics["preferred"]
        : "unknown";
    return { clientId, preferred };
  };

  const loadConfig = async () => {
    log(
      "info",
      "CALENDAR_AUTH: [Step 1] Loading Google OAuth Client ID config from backend...",
    );
    let config: { clientId: string; preferred: string };
    try {
      config = await readConfig(deps.apiUrl("/api/config/google"));
      if (config.clientId)
        log(
          "info",
          `CALENDAR_AUTH: [Step 1 Success] Loaded Client ID: ${preview(config.clientId)} (Preferred: ${config.preferred})`,
        );
    } catch (error) {
      log(
        "warn",
        `CALENDAR_AUTH: [Step 1 Error] Loading failed: ${messageOf(error)}. Retrying with relative URL...`,
      );
      try {
        config = await readConfig("/api/config/google");
        if (config.clientId)
          log(
            "info",
            `CALENDAR_AUTH: [Step 1 Success - Retry] Loaded Client ID: ${preview(config.clientId)}`,
          );
      } catch {
        log(
          "err",
          "CALENDAR_AUTH: [Step 1 Error] All Client ID config fetch attempts failed!",
        );
        return;
      }
    }
    if (config.clientId) set({ clientId: config.clientId });
    else
      log(
        "warn",
        "CALENDAR_AUTH: [Step 1 Warning] Backend returned an empty Client ID! Calendar OAuth will fail.",
      );
  };

  // --- linking -------------------------------------------------------------

  const openConsentWindow = (run: Run, clientId: string) => {
    const nonce = deps.nonce();
    pendingNonce = nonce;
    set({ pendingOwner: run.uid });
    log(
      "info",
      `CALENDAR_AUTH: Using Google Client ID: ${preview(clientId)} for OAuth request`,
    );
    const redirectUri = `${deps.origin}/app`;
    log(
      "info",
      `CALENDAR_AUTH: Launching popup window. Redirect URI: "${redirectUri}"`,
    );
    const opened = deps.openWindow(
      consentUrl({
        oauthUrl: deps.settings.oauthUrl,
        clientId,
        redirectUri,
        nonce,
      }),
      POPUP_NAME,
      popupFeatures(deps.screen()),
    );
    if (!opened) {
      log("err", "CALENDAR_AUTH: Popup blocked by browser policy!");
      notices.show({ kind: "error", text: NOTICES.popupBlocked });
      pendingNonce = null;
      set({ pendingOwner: null });
      return;
    }
    log(
      "info",
      "CALENDAR_AUTH: Popup window successfully opened. Awaiting callback postMessage...",
    );
  };

  const linkOnDesktop = async (run: Run) => {
    const link = deps.desktopLink();
    if (!link) {
      notices.show({ kind: "error", text: NOTICES.linkFailed });
      return;
    }
    holdBusy();
    set({ pendingOwner: run.uid });
    let answer: { accessToken: string; idToken: string };
    try {
      answer = await link();
    } catch (failure) {
      if (!live(run)) return;
      const cancelled = deps.desktopCancelled(failure);
      log(
        cancelled ? "warn" : "err",
        `CALENDAR_AUTH: Desktop calendar consent ended without a link: ${describeHostFailure(failure)}`,
      );
      notices.show(
        cancelled
          ? { kind: "plain", text: NOTICES.cancelled }
          : { kind: "error", text: NOTICES.linkFailed },
      );
      return;
    } finally {
      if (live(run)) set({ pendingOwner: null });
      releaseBusy(run);
    }
    if (!live(run)) return;
    await saveLinkedAccount(
      run,
      answer.accessToken,
      identityClaims(answer.idToken),
    );
  };

  /** Opens the consent for a new account or a reconnect (same answer path). */
  const startConsent = (run: Run) => {
    log(
      "info",
      "CALENDAR_AUTH: Initiating Google OAuth popup. Purpose: Calendar Link",
    );
    if (deps.platform() === "desktop") {
      void linkOnDesktop(run);
      return;
    }
    // With a client id at hand the window opens within the click itself.
    if (state.clientId) {
      openConsentWindow(run, state.clientId);
      return;
    }
    log(
      "warn",
      "CALENDAR_AUTH: [Step 1] Client ID not loaded in state. Re-fetching config...",
    );
    void loadConfig().then(() => {
      if (!live(run)) return;
      if (state.clientId) {
        openConsentWindow(run, state.clientId);
        return;
      }
      log("err", `CALENDAR_AUTH: ${NOTICES.notConfigured}`);
      notices.show({ kind: "error", text: NOTICES.notConfigured });
    });
  };

  const link = () => {
    if (state.busy) return;
    const run = begin();
    if (!run) return;
    if (state.accounts.length >= MAX_ACCOUNTS) {
      notices.show({ kind: "error", text: NOTICES.maxAccounts });
      return;
    }
    startConsent(run);
  };

  const reconnect = (accountId: string) => {
    if (state.busy) return;
    const run = begin();
    if (!run || !state.accounts.some((a) => a.id === accountId)) return;
    startConsent(run);
  };

  const handleMessage = (origin: string, data: unknown) => {
    if (origin !== deps.origin) return;
    if (typeof data !== "object" || data === null) return;
    const message = data as Record<string, unknown>;
    if (message["type"] !== OAUTH_MESSAGE_TYPE) return;
    const user = deps.user();
    // No pending link: a sign-in's answer, a stale window, or not ours.
    if (!user || user.isAnonymous || state.pendingOwner !== user.uid) return;
    const run = begin();
    if (!run) return;
    log(
      "info",
      "CALENDAR_AUTH: [Step 2] Received GOOGLE_OAUTH_RESPONSE message from popup callback",
    );
    const answer = readConsentAnswer(
      typeof message["hash"] === "string" ? message["hash"] : "",
      typeof message["search"] === "string" ? message["search"] : "",
    );
    if (answer.error) {
      log(
        "warn",
        `CALENDAR_AUTH: Consent ended with "${answer.error.slice(0, 100)}".`,
      );
      pendingNonce = null;
      set({ pendingOwner: null });
      notices.show({ kind: "plain", text: NOTICES.cancelled });
      return;
    }
    if (answer.accessToken)
      log(
        "info",
        `CALENDAR_AUTH: [Step 2 Success] Parsed access token (${answer.accessToken.length} chars).`,
      );
    else
      log(
        "warn",
        "CALENDAR_AUTH: [Step 2 Warning] Parsed access token is EMPTY or missing in hash/search parameters!",
      );
    if (!answer.accessToken || !answer.idToken) return;
    const claims = identityClaims(answer.idToken);
    // Only the answer to the request this page made counts.
    if (!claims || !pendingNonce || claims.nonce !== pendingNonce) return;
    pendingNonce = null;
    set({ pendingOwner: null });
    void saveLinkedAccount(run, answer.accessToken, claims);
  };

  const saveLinkedAccount = (
    run: Run,
    token: string,
    claims: IdentityClaims | undefined,
  ) => busyThenSync(run, async () => registerAccount(token, claims));

  /** Adds or reconnects the consenting account; true when it should be synchronised. */
  const registerAccount = (
    token: string,
    claims: IdentityClaims | undefined,
  ): boolean => {
    try {
      log(
        "info",
        "CALENDAR_AUTH: [Step 3] Saving OAuth credentials for Calendar Account integration...",
      );
      const email = claims?.email;
      if (!email) {
        log(
          "err",
          "CALENDAR_AUTH: [Step 3 Error] Could not parse email from JWT idToken!",
        );
        return false;
      }
      log(
        "info",
        `CALENDAR_AUTH: [Step 3] Parsed JWT Payload email: "${email}"`,
      );
      const known = state.accounts.find(
        (a) => a.provider === "google" && sameEmail(a.email, email),
      );
      if (known) {
        log(
          "info",
          `CALENDAR_AUTH: [Step 3] Reconnecting existing account ID: "${known.id}"`,
        );
        const failed = new Set(state.failed);
        failed.delete(known.id);
        set({
          accounts: state.accounts.map((a) =>
            a.id === known.id ? { ...a, token } : a,
          ),
          failed,
        });
        log("info", `Reconnected Google Calendar: ${email}`);
        notices.show({ kind: "success", text: NOTICES.reconnected });
        return true;
      }
      if (state.accounts.length >= MAX_ACCOUNTS) {
        log(
          "warn",
          "CALENDAR_AUTH: [Step 3 Error] Maximum of 5 accounts supported.",
        );
        notices.show({ kind: "error", text: NOTICES.maxAccounts });
        return false;
      }
      const id = `google-${claims.sub ?? randomBase36(9)}`;
      log(
        "info",
        `CALENDAR_AUTH: [Step 3] Registering new account ID: "${id}" for email: "${email}"`,
      );
      set({
        accounts: [
          ...state.accounts.filter((a) => a.id !== id),
          { id, email, provider: "google", token },
        ],
      });
      log("info", `Google Calendar Linked: ${email}`);
      notices.show({ kind: "success", text: NOTICES.added });
      return true;
    } catch (error) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 3 Error] Failed to save/register account: ${messageOf(error)}`,
      );
      notices.show({ kind: "error", text: NOTICES.linkFailed });
      return false;
    }
  };

  const remove = (accountId: string) => {
    const run = begin();
    const account = state.accounts.find((a) => a.id === accountId);
    if (!run || !account) return;
    log("warn", `Removed access for ${account.email}`);
    const failed = new Set(state.failed);
    failed.delete(accountId);
    set({
      accounts: state.accounts.filter((a) => a.id !== accountId),
      failed,
      // Its events go with it: their delete buttons would have no account.
      events: state.events.filter((e) => e.accountId !== accountId),
      chooser: state.chooser && {
        ...state.chooser,
        selected: state.chooser.selected.filter((id) => id !== accountId),
      },
      deleteTarget:
        state.deleteTarget?.accountId === accountId ? null : state.deleteTarget,
    });
    notices.show({ kind: "success", text: NOTICES.removed });
  };

  // --- synchronisation -----------------------------------------------------

  const sortEvents = (events: CalendarEvent[]) =>
    events
      .map((event) => ({
        event,
        at: startMillis(event.start, (day) => atLocalDay(day)),
      }))
      .sort((a, b) => a.at - b.at)
      .map(({ event }) => event);

  const syncAll = async (given?: Run) => {
    const run = given ?? begin();
    if (!run || !live(run)) return;
    if (state.accounts.length === 0) {
      log(
        "info",
        "CALENDAR_AUTH: [Step 4] No accounts synced. Clearing events list.",
      );
      set({ events: [] });
      return;
    }
    set({ syncAttempted: true });
    const active = state.accounts.filter((a) => !state.failed.has(a.id));
    if (active.length === 0) {
      log(
        "warn",
        "CALENDAR_AUTH: [Step 4] All synced accounts are in a failed/expired state. Skipping sync to prevent infinite retries.",
      );
      return;
    }
    const generation = ++syncGeneration;
    const current = () => live(run) && generation === syncGeneration;
    log(
      "info",
      `CALENDAR_AUTH: [Step 4] Starting fetchAllCalendarEvents for ${active.length} synced accounts`,
    );
    holdBusy();
    try {
      const kept: CalendarEvent[] = [];
      let stale = false;
      for (const account of active) {
        log(
          "info",
          `CALENDAR_AUTH: [Step 4] Requesting sync for account: ${account.email} (${account.provider})`,
        );
        log(
          "info",
          `CALENDAR_AUTH: [Step 4] Fetching account events for ${account.email}. Credential present: ${!!account.token}`,
        );
        if (!account.token) continue;
        const answer = await send({
          url: listUrl(deps.settings.calendarApiUrl, deps.now()),
          method: "GET",
          token: account.token,
        });
        if (!current()) return;
        if (answer.kind === "unreachable") {
          log(
            "err",
            `CALENDAR_AUTH: [Step 4 Error] Synchronizer failed for ${account.email}: ${answer.message}`,
          );
          kept.push(...state.events.filter((e) => e.accountId === account.id));
          stale = true;
          continue;
        }
        if (ok(answer)) {
          const events = eventsOf(answer.body, account);
          log(
            "info",
            `CALENDAR_AUTH: [Step 4 Success] Synced ${events.length} raw items from ${account.email}`,
          );
          log(
            "info",
            `CALENDAR_AUTH: [Step 4 Success] Loaded ${events.length} events from ${account.email}`,
          );
          kept.push(...events);
          continue;
        }
        if (judgeListRefusal(account, answer.status)) {
          kept.push(...state.events.filter((e) => e.accountId === account.id));
          stale = true;
        }
      }
      const present = new Set(state.accounts.map((a) => a.id));
      const events = sortEvents(kept.filter((e) => present.has(e.accountId)));
      set({ events });
      if (stale)
        notices.show({
          kind: "error",
          id: "calendar-sync-stale",
          text: NOTICES.stale,
        });
      log(
        "info",
        `CALENDAR_AUTH: [Step 4 Success] Sync completed. Total active loaded events: ${events.length}`,
      );
    } finally {
      releaseBusy(run);
    }
  };

  /** A refused list answer: true when it is a passing failure (events kept). */
  const judgeListRefusal = (
    account: LinkedAccount,
    status: number,
  ): boolean => {
    const { email, id } = account;
    if (status === 401) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 4 Error] Auth expired for ${email} (401). Please remove and reconnect.`,
        true,
      );
    } else if (status === 402 || status === 429) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 4 Error] Quota exceeded or rate limited for ${email} (${status}). Polling stopped.`,
        true,
      );
      notices.show({
        kind: "error",
        id: `calendar-quota-${id}`,
        text: NOTICES.quota(email),
      });
    } else if (status === 403) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 4 Error] Permission denied or quota exceeded for ${email} (403). Is Calendar API enabled?`,
        true,
      );
      notices.show({
        kind: "error",
        id: `calendar-forbidden-${id}`,
        text: NOTICES.forbidden(email),
      });
    } else {
      log(
        "warn",
        `CALENDAR_AUTH: [Step 4 Error] Fetch failed with code [${status}] for ${email}`,
        true,
      );
      return true;
    }
    markRefused(account, status);
    return false;
  };

  // --- events ----------------------------------------------------------------

  const createOn = async (
    run: Run,
    accountIds: readonly string[],
    draft: EventDraft,
  ) => {
    const targets = state.accounts.filter((a) => accountIds.includes(a.id));
    log(
      "info",
      `CALENDAR_AUTH: [Step 5] Initiating event creation: "${draft.title}" on ${targets.length} accounts.`,
    );
    if (targets.length === 0) {
      log(
        "warn",
        "CALENDAR_AUTH: [Step 5 Warning] No accounts selected for event creation. Aborting.",
      );
      return;
    }
    // New events show even when another calendar refused them.
    await busyThenSync(run, async () => {
      const times = eventTimes(draft, deps.now(), atLocalDay);
      const body = createBody(draft, times);
      const outcomes = await Promise.all(
        targets.map((account) => createOne(account, body)),
      );
      if (!live(run)) return false;
      const failure = outcomes.find((outcome) => outcome !== null);
      if (failure === undefined) {
        log(
          "info",
          "CALENDAR_AUTH: [Step 5 Success] Event successfully dispatched to all selected calendars.",
        );
        notices.show({ kind: "success", text: NOTICES.eventAdded });
      } else {
        log(
          "err",
          `CALENDAR_AUTH: [Step 5 Error] Failed to complete event addition workflow: ${failure}`,
        );
        notices.show({ kind: "error", text: failure || NOTICES.eventNotAdded });
      }
      set({ chooser: null });
      return outcomes.some((outcome) => outcome === null);
    });
  };

  /** Creates on one account: null on success, else the failure's message. */
  const createOne = async (
    account: LinkedAccount,
    body: string,
  ): Promise<string | null> => {
    const { email } = account;
    if (!account.token) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 5 Error] Connection token is missing for ${email}.`,
      );
      return `Connection expired for ${email}. Please reconnect your account.`;
    }
    const url = createUrl(deps.settings.calendarApiUrl);
    log(
      "info",
      `CALENDAR_AUTH: [Step 5] Sending event creation request to ${email}. URL: "${url}"`,
    );
    const answer = await send({
      url,
      method: "POST",
      token: account.token,
      body,
    });
    if (ok(answer)) {
      log(
        "info",
        `CALENDAR_AUTH: [Step 5 Success] Event created successfully on ${email}`,
      );
      return null;
    }
    if (answer.kind === "unreachable") {
      log(
        "err",
        `CALENDAR_AUTH: [Step 5 Error] Event creation failed (Status: 0) on ${email}. Message: ${answer.message}`,
      );
      return `Failed for ${email}`;
    }
    markRefused(account, answer.status);
    if (answer.status === 401) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 5 Error] Session expired (401) for ${email}`,
      );
      return `Session expired for ${email}. Please remove and reconnect the account.`;
    }
    if (answer.status === 403) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 5 Error] Permission denied (403) for ${email}`,
      );
      return `Permission denied for ${email}. Ensure the Calendar API is enabled in your Google Cloud Console.`;
    }
    const message = googleError(answer.body)?.message;
    log(
      "err",
      `CALENDAR_AUTH: [Step 5 Error] Event creation failed (Status: ${answer.status}) on ${email}. Message: ${message ?? "none"}`,
    );
    return message ?? `Failed for ${email}`;
  };

  const addEvent = async (draft: EventDraft) => {
    const run = begin();
    if (!run) return;
    if (state.accounts.length === 0) {
      notices.show({ kind: "error", text: NOTICES.connectFirst });
      return;
    }
    if (state.accounts.length === 1) {
      await createOn(run, [state.accounts[0]!.id], draft);
      return;
    }
    set({ chooser: { draft, selected: state.accounts.map((a) => a.id) } });
  };

  const toggleChoice = (accountId: string) => {
    const chooser = state.chooser;
    if (!chooser || !state.accounts.some((a) => a.id === accountId)) return;
    const selected = chooser.selected.includes(accountId)
      ? chooser.selected.filter((id) => id !== accountId)
      : [...chooser.selected, accountId];
    set({ chooser: { ...chooser, selected } });
  };

  const confirmChoice = async () => {
    const run = begin();
    const chooser = state.chooser;
    if (!run || !chooser || state.busy) return;
    await createOn(run, chooser.selected, chooser.draft);
  };

  const confirmDelete = async () => {
    const target = state.deleteTarget;
    const run = begin();
    set({ deleteTarget: null });
    if (!target || !run) return;
    const account = state.accounts.find((a) => a.id === target.accountId);
    if (!account) {
      log(
        "err",
        `CALENDAR_AUTH: [Step 7 Error] Attempted to delete event but account ID "${target.accountId}" was not found!`,
      );
      return;
    }
    log(
      "info",
      `CALENDAR_AUTH: [Step 7] Requesting event deletion. Event ID: "${target.id}" on Account: "${account.email}"`,
    );
    await busyThenSync(run, () => deleteOn(run, account, target));
  };

  /** Deletes the event from its calendar; true when it is gone. */
  const deleteOn = async (
    run: Run,
    account: LinkedAccount,
    target: DeleteTarget,
  ): Promise<boolean> => {
    const answer: CalendarAnswer = account.token
      ? await send({
          url: deleteUrl(deps.settings.calendarApiUrl, target.id),
          method: "DELETE",
          token: account.token,
        })
      : { kind: "unreachable", message: "Connection token is missing." };
    if (!live(run)) return false;
    // 410: Google has it as deleted already.
    if (ok(answer) || (answer.kind === "answer" && answer.status === 410)) {
      log(
        "info",
        `CALENDAR_AUTH: [Step 7 Success] Event "${target.id}" deleted successfully from ${account.email}`,
      );
      set({
        events: state.events.filter(
          (e) => !(e.id === target.id && e.accountId === account.id),
        ),
      });
      notices.show({ kind: "success", text: NOTICES.eventDeleted });
      return true;
    }
    let message: string;
    if (answer.kind === "answer") {
      markRefused(account, answer.status);
      message = googleError(answer.body)?.message ?? "Failed to delete event.";
      log(
        "err",
        `CALENDAR_AUTH: [Step 7 Error] Deletion failed on downstream API (Status: ${answer.status}). Message: ${message}`,
      );
    } else {
      message = answer.message;
    }
    log(
      "err",
      `CALENDAR_AUTH: [Step 7 Error] Deletion failed: ${message || "Unknown error"}`,
      true,
    );
    notices.show({ kind: "error", text: NOTICES.eventNotDeleted });
    return false;
  };

  // --- member changes ------------------------------------------------------

  const setUser = (user: CalendarUser | null) => {
    epoch += 1;
    busyRuns = 0;
    syncGeneration += 1;
    pendingNonce = null;
    const member = user && !user.isAnonymous ? user : null;
    const accounts = member
      ? readStoredAccounts(
          readKey(ACCOUNT_KEYS.syncedAccounts(member.uid), deps.storage),
        )
      : [];
    state = {
      ...state,
      accounts: [],
      events: [],
      failed: new Set(),
      busy: false,
      syncAttempted: false,
      listOwner: member?.uid ?? null,
      pendingOwner: null,
      chooser: null,
      deleteTarget: null,
    };
    // Stored accounts come back without tokens: they wait for a reconnect.
    set({
      accounts,
      failed: new Set(accounts.filter((a) => !a.token).map((a) => a.id)),
    });
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setUser,
    setEnabled: (on) => set({ enabled: on }),
    loadConfig,
    link,
    reconnect,
    remove,
    handleMessage,
    syncAll: () => syncAll(),
    addEvent,
    toggleChoice,
    confirmChoice,
    cancelChoice: () => set({ chooser: null }),
    requestDelete: (target) => set({ deleteTarget: target }),
    cancelDelete: () => set({ deleteTarget: null }),
    confirmDelete,
    dismissBirthday: () => set({ birthdayQuote: null }),
  };
}

function describeHostFailure(failure: unknown): string {
  if (typeof failure === "object" && failure !== null) {
    const record = failure as Record<string, unknown>;
    const code = typeof record["code"] === "string" ? record["code"] : "";
    const message =
      typeof record["message"] === "string" ? record["message"] : "";
    if (code || message) return `${code} ${message}`.trim();
  }
  return failure instanceof Error ? failure.message : String(failure);
}
