/**
 * The wider rejection filter the bundle installs once it is evaluated: the
 * entry page's guard only knows the two exact socket notices, while the
 * bundle also silences any other socket chatter and the development server's
 * own messages, which are noise to a person using the product.
 */
import type { RejectionTarget } from "./entryGuards.ts";

const SOCKET_WORD = "WebSocket";

/**
 * The development server's messages carry its name as a bracketed prefix.
 * Matching the bare word would also swallow real failures that merely
 * contain it ("could not send invite").
 */
const DEV_SERVER_TAG = "[vite]";

export function isSocketNoise(reason: unknown): boolean {
  if (typeof reason === "string") {
    return reason.includes(SOCKET_WORD);
  }
  if (typeof reason !== "object" || reason === null || !("message" in reason)) {
    return false;
  }
  const { message } = reason;
  return (
    typeof message === "string" &&
    (message.includes(SOCKET_WORD) ||
      message.toLowerCase().includes(DEV_SERVER_TAG))
  );
}

/** Stops socket noise before later listeners and the console see it. */
export function installBundleRejectionFilter(
  target: RejectionTarget,
): () => void {
  const listener = (event: Event): void => {
    if (isSocketNoise((event as Event & { reason?: unknown }).reason)) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  };
  target.addEventListener("unhandledrejection", listener, true);
  return () => target.removeEventListener("unhandledrejection", listener, true);
}
