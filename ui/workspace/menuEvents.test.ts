import { describe, expect, it, vi } from "vitest";
import {
  MENU_ABOUT,
  MENU_NEW_CHAT,
  MENU_SUPPORT,
  subscribeMenuEvents,
  type MenuActions,
} from "./menuEvents.ts";

/** The host bridge's event side as the page sees it: listen resolves with a release. */
function hostEvents() {
  const handlers = new Map<string, (payload: unknown) => void>();
  const released: string[] = [];
  const pending: (() => void)[] = [];
  let hold = false;
  return {
    handlers,
    released,
    holdSubscriptions: () => (hold = true),
    completeSubscriptions: () => pending.splice(0).forEach((go) => go()),
    bridge: {
      listen(event: string, handler: (payload: unknown) => void) {
        return new Promise<() => Promise<void>>((resolve) => {
          const done = () => {
            handlers.set(event, handler);
            resolve(async () => {
              handlers.delete(event);
              released.push(event);
            });
          };
          if (hold) pending.push(done);
          else done();
        });
      },
    },
    emit: (event: string) => handlers.get(event)?.({ event, payload: null }),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("application menu events", () => {
  it("runs the action current when each event arrives", async () => {
    const host = hostEvents();
    const first: MenuActions = { newChat: vi.fn(), openSettings: vi.fn() };
    const second: MenuActions = { newChat: vi.fn(), openSettings: vi.fn() };
    let current = first;
    subscribeMenuEvents(host.bridge, () => current);
    await settle();
    expect([...host.handlers.keys()].sort()).toEqual(
      [MENU_ABOUT, MENU_NEW_CHAT, MENU_SUPPORT].sort(),
    );
    host.emit(MENU_NEW_CHAT);
    current = second;
    host.emit(MENU_NEW_CHAT);
    host.emit(MENU_ABOUT);
    host.emit(MENU_SUPPORT);
    expect(first.newChat).toHaveBeenCalledTimes(1);
    expect(second.newChat).toHaveBeenCalledTimes(1);
    expect(second.openSettings).toHaveBeenNthCalledWith(1, "maintenance");
    expect(second.openSettings).toHaveBeenNthCalledWith(2, "feedback");
  });

  it("releases every subscription on unmount, also those completing afterwards", async () => {
    const host = hostEvents();
    const actions: MenuActions = { newChat: vi.fn(), openSettings: vi.fn() };
    const release = subscribeMenuEvents(host.bridge, () => actions);
    await settle();
    release();
    await settle();
    expect(host.released.sort()).toEqual(
      [MENU_ABOUT, MENU_NEW_CHAT, MENU_SUPPORT].sort(),
    );

    const late = hostEvents();
    late.holdSubscriptions();
    const releaseLate = subscribeMenuEvents(late.bridge, () => actions);
    await settle();
    releaseLate();
    late.completeSubscriptions();
    await settle();
    expect(late.handlers.size).toBe(0);
    late.emit(MENU_NEW_CHAT);
    expect(actions.newChat).not.toHaveBeenCalled();
  });

  it("logs one failure when the bridge cannot subscribe", async () => {
    const log = vi.fn();
    subscribeMenuEvents(
      { listen: () => Promise.reject(new Error("host refused")) },
      () => ({ newChat: vi.fn(), openSettings: vi.fn() }),
      log,
    );
    await settle();
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0]![0]).toBe(
      "Failed to register application menu events:",
    );
  });
});
