/**
 * Guards that run on both entry pages before the UI bundle loads. They are
 * compiled into a classic inline script by tooling/entryGuardsPlugin.ts, so
 * this module must stay free of imports and of any top-level side effects.
 */

/** Rejection raised by socket helpers when a connection drops before opening. */
export const SOCKET_NEVER_OPENED = "WebSocket closed without opened";

/** Notice from Vite's development client when its hot-reload socket is down. */
export const DEV_SERVER_SOCKET_DOWN = "failed to connect to websocket";

export const SW_UNREGISTERED_MESSAGE = "SW Unregistered successfully";

/**
 * True for rejection reasons that are connection noise rather than faults:
 * a string mentioning a socket that never opened, or an error-like object
 * whose message mentions that or the development server's socket notice.
 */
export function isSuppressedRejection(reason: unknown): boolean {
  if (typeof reason === "string") {
    return reason.includes(SOCKET_NEVER_OPENED);
  }
  if (typeof reason !== "object" || reason === null || !("message" in reason)) {
    return false;
  }
  const { message } = reason;
  return (
    typeof message === "string" &&
    (message.includes(SOCKET_NEVER_OPENED) ||
      message.includes(DEV_SERVER_SOCKET_DOWN))
  );
}

type RejectionEventLike = Event & { readonly reason?: unknown };

export type RejectionTarget = Pick<
  Window,
  "addEventListener" | "removeEventListener"
>;

/**
 * Stops suppressed rejections from reaching later listeners and the console.
 * Listens in the capture phase so it runs ahead of handlers added afterwards.
 * Returns a function that removes the listener.
 */
export function installRejectionFilter(target: RejectionTarget): () => void {
  const listener = (event: Event): void => {
    if (isSuppressedRejection((event as RejectionEventLike).reason)) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  };
  target.addEventListener("unhandledrejection", listener, true);
  return () => target.removeEventListener("unhandledrejection", listener, true);
}

export interface RegistrationLike {
  unregister(): Promise<boolean>;
}

export interface NavigatorLike {
  readonly serviceWorker?:
    { getRegistrations(): Promise<readonly RegistrationLike[]> } | undefined;
}

/**
 * The UI never registers a service worker; this removes any left behind by
 * an earlier deployment on the same origin. Logs once per registration
 * removed and resolves to how many were removed. Never rejects: a browser
 * that refuses access to its registrations simply leaves nothing to do.
 */
export async function unregisterServiceWorkers(
  nav: NavigatorLike,
  log: (message: string) => void,
): Promise<number> {
  const container = nav.serviceWorker;
  if (!container) {
    return 0;
  }
  let registrations: readonly RegistrationLike[];
  try {
    registrations = await container.getRegistrations();
  } catch {
    return 0;
  }
  const outcomes = await Promise.allSettled(
    registrations.map(async (registration) => {
      await registration.unregister();
      log(SW_UNREGISTERED_MESSAGE);
    }),
  );
  return outcomes.filter((outcome) => outcome.status === "fulfilled").length;
}
