/**
 * The desktop update flow as the workspace shows it: the status, the found
 * release, the download percent, the last error and whether the dialog is
 * open, with the silent check once per run shortly after the sign-in state
 * is known, the manual check and the install. Toasts tell the outcome of
 * what the person asked for; a silent check never shows one.
 */
import { isTextKey, type TextKey } from "../i18n/translate.ts";
import { localText, type NoticeInput } from "../notices/notices.ts";
import { browserScheduler, type Scheduler } from "../startup/screen.ts";
import type { DesktopUpdateInfo, DesktopUpdater } from "./updates.ts";

export type UpdateStatus =
  | "idle"
  | "checking"
  | "upToDate"
  | "available"
  | "downloading"
  | "installing"
  | "error";

export interface UpdateFlowState {
  readonly status: UpdateStatus;
  readonly info: DesktopUpdateInfo | null;
  /** 0–100 while downloading, null while the size is unknown. */
  readonly percent: number | null;
  readonly error: string | null;
  readonly dialogOpen: boolean;
}

/** The flow's own texts, as keys of the text tables. */
export const updateFlowTexts = {
  upToDate: "update_toast_up_to_date",
  checkFailed: "update_check_failed",
  installFailed: "update_install_failed",
} as const satisfies Record<string, TextKey>;

/** A failure's notice: the updater's own message, or a table text. */
const failureNotice = (message: string): NoticeInput => ({
  kind: "error",
  ...(isTextKey(message) ? localText(message) : { text: message }),
});

/** The silent check waits this long after the sign-in state is first known. */
export const AUTOMATIC_CHECK_DELAY_MS = 3_000;

export interface UpdateFlow {
  get(): UpdateFlowState;
  subscribe(listener: () => void): () => void;
  /** A check: silent (no toasts) or asked for by the person. */
  check(mode: "silent" | "manual"): Promise<void>;
  /** Downloads and installs the found release ("Download and Install"). */
  install(): Promise<void>;
  openDialog(): void;
  closeDialog(): void;
  /** Called with every value of the page's `authLoading`. */
  authLoadingChanged(loading: boolean): void;
}

export interface UpdateFlowDeps {
  readonly updater: DesktopUpdater;
  readonly notify: (notice: NoticeInput) => void;
  readonly scheduler?: Scheduler;
}

const INITIAL: UpdateFlowState = {
  status: "idle",
  info: null,
  percent: null,
  error: null,
  dialogOpen: false,
};

/** Checking is refused while a release is being downloaded or installed. */
export const isBusy = (status: UpdateStatus): boolean =>
  status === "downloading" || status === "installing";

const messageOf = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback;

export function createUpdateFlow(deps: UpdateFlowDeps): UpdateFlow {
  const scheduler = deps.scheduler ?? browserScheduler;
  let state = INITIAL;
  const listeners = new Set<() => void>();
  const set = (changes: Partial<UpdateFlowState>) => {
    state = { ...state, ...changes };
    listeners.forEach((listener) => listener());
  };

  // The automatic check: waiting for the sign-in state, then scheduled,
  // then over for this run (done, or cancelled by loading again).
  let automatic: "waiting" | "scheduled" | "over" = "waiting";
  let timer: unknown;

  const check = async (mode: "silent" | "manual") => {
    if (isBusy(state.status)) return;
    set({ status: "checking", error: null });
    try {
      const info = await deps.updater.checkForUpdate();
      if (info) {
        set({ info, status: "available", dialogOpen: true });
      } else {
        set({ info: null, status: "upToDate" });
        if (mode === "manual")
          deps.notify({
            kind: "success",
            ...localText(updateFlowTexts.upToDate),
          });
      }
    } catch (error) {
      const message = messageOf(error, updateFlowTexts.checkFailed);
      set({ status: "error", error: message });
      if (mode === "manual") deps.notify(failureNotice(message));
    }
  };

  const install = async () => {
    if (!state.info || isBusy(state.status)) return;
    set({ status: "downloading", percent: 0, error: null });
    try {
      await deps.updater.installUpdate(({ percent }) => {
        set({
          percent,
          ...(percent === 100 ? { status: "installing" as const } : {}),
        });
      });
    } catch (error) {
      const message = messageOf(error, updateFlowTexts.installFailed);
      set({ status: "error", error: message });
      deps.notify(failureNotice(message));
    }
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    check,
    install,
    openDialog: () => set({ dialogOpen: true }),
    closeDialog: () => {
      if (!isBusy(state.status)) set({ dialogOpen: false });
    },
    authLoadingChanged(loading) {
      if (loading) {
        if (automatic === "scheduled") {
          scheduler.clear(timer);
          automatic = "over";
        }
        return;
      }
      if (automatic !== "waiting") return;
      automatic = "scheduled";
      timer = scheduler.set(() => {
        automatic = "over";
        void check("silent");
      }, AUTOMATIC_CHECK_DELAY_MS);
    },
  };
}
