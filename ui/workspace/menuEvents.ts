/**
 * The desktop host forwards three of its menu commands to the page. The
 * workspace subscribes while it is mounted; each handler looks its action up
 * when the event arrives, so it acts for the current user and state.
 */
import type { DesktopBridge } from "../foundation/platform/platform.ts";

export const MENU_NEW_CHAT = "glimmet-menu-new-chat";
export const MENU_ABOUT = "glimmet-menu-about";
export const MENU_SUPPORT = "glimmet-menu-support";

export interface MenuActions {
  /** The sidebar's New Chat action (it knows when it must do nothing). */
  newChat(): void;
  openSettings(tab: "maintenance" | "feedback"): void;
}

type Release = () => unknown;

/** Subscribes to the three events; the result releases every subscription, late ones included. */
export function subscribeMenuEvents(
  bridge: Pick<DesktopBridge, "listen">,
  actions: () => MenuActions,
  log: (message: string, error: unknown) => void = (m, e) =>
    console.error(m, e),
): () => void {
  const handlers: Readonly<Record<string, () => void>> = {
    [MENU_NEW_CHAT]: () => actions().newChat(),
    [MENU_ABOUT]: () => actions().openSettings("maintenance"),
    [MENU_SUPPORT]: () => actions().openSettings("feedback"),
  };
  let released = false;
  let failureLogged = false;
  const releases: Release[] = [];
  const release = (stop: Release) => {
    Promise.resolve()
      .then(stop)
      .catch(() => undefined); // the page is going away; nothing to tell
  };

  for (const [event, handler] of Object.entries(handlers)) {
    Promise.resolve()
      .then(() => {
        if (typeof bridge.listen !== "function") {
          throw new Error("the desktop bridge offers no event subscription");
        }
        return bridge.listen(event, () => handler());
      })
      .then((stop) => {
        if (released) release(stop);
        else releases.push(stop);
      })
      .catch((error: unknown) => {
        if (failureLogged) return;
        failureLogged = true;
        log("Failed to register application menu events:", error);
      });
  }

  return () => {
    released = true;
    releases.splice(0).forEach(release);
  };
}
