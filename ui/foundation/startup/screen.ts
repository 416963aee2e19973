/** The top-level choice of screen, made at every render. */
import type { AuthUser } from "./authStatus.ts";

export type Screen =
  | {
      readonly kind: "profile";
      readonly handle: string;
      readonly appLink: string;
    }
  | { readonly kind: "shared"; readonly shareId: string }
  | { readonly kind: "loading" }
  | { readonly kind: "signIn" }
  | { readonly kind: "workspace" };

export interface ScreenInputs {
  readonly path: string;
  readonly authLoading: boolean;
  readonly loadBypassed: boolean;
  readonly user: AuthUser | null;
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return "";
  }
}

export function chooseScreen({
  path,
  authLoading,
  loadBypassed,
  user,
}: ScreenInputs): Screen {
  if (path.startsWith("/u/")) {
    const signedIn = user !== null && !user.isAnonymous;
    return {
      kind: "profile",
      handle: decode(path.slice(3)),
      appLink: signedIn ? "/app" : "/home-guest",
    };
  }
  if (path.startsWith("/shared/")) {
    return { kind: "shared", shareId: decode(path.slice("/shared/".length)) };
  }
  if (authLoading && !loadBypassed) return { kind: "loading" };
  if (user === null) return { kind: "signIn" };
  return { kind: "workspace" };
}

export const BYPASS_OFFER_MS = 5_000;
export const FORCED_ENTRY_MS = 10_000;
export const SLOW_CONNECTION_MESSAGE =
  "Connection taking a while. You can try logging in manually below.";

export interface LoadingTimerHandlers {
  /** 5 seconds still loading: offer "Bypass Stuck Load". */
  offerBypass(): void;
  /** 10 seconds still loading: enter the sign-in screen on our own. */
  forceEntry(): void;
}

export interface Scheduler {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const browserScheduler: Scheduler = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Starts both loading timers; the returned function cancels them. */
export function startLoadingTimers(
  handlers: LoadingTimerHandlers,
  scheduler: Scheduler = browserScheduler,
): () => void {
  const offer = scheduler.set(() => handlers.offerBypass(), BYPASS_OFFER_MS);
  const force = scheduler.set(() => handlers.forceEntry(), FORCED_ENTRY_MS);
  return () => {
    scheduler.clear(offer);
    scheduler.clear(force);
  };
}
