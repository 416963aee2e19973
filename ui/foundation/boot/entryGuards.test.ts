import { describe, expect, it, vi } from "vitest";
import {
  DEV_SERVER_SOCKET_DOWN,
  SOCKET_NEVER_OPENED,
  SW_UNREGISTERED_MESSAGE,
  installRejectionFilter,
  isSuppressedRejection,
  unregisterServiceWorkers,
  type RegistrationLike,
} from "./entryGuards";

function rejectionEvent(reason: unknown): Event {
  const event = new Event("unhandledrejection", { cancelable: true });
  Object.defineProperty(event, "reason", { value: reason });
  return event;
}

describe("isSuppressedRejection", () => {
  it.each([
    ["string naming a socket that never opened", SOCKET_NEVER_OPENED, true],
    [
      "string with the notice inside a longer text",
      `Uncaught: ${SOCKET_NEVER_OPENED} (code 1006)`,
      true,
    ],
    [
      "Error naming a socket that never opened",
      new Error(SOCKET_NEVER_OPENED),
      true,
    ],
    [
      "Error carrying the dev server notice",
      new Error(`[vite] ${DEV_SERVER_SOCKET_DOWN}.`),
      true,
    ],
    [
      "plain object with a matching message",
      { message: SOCKET_NEVER_OPENED },
      true,
    ],
    [
      "string carrying only the dev server notice",
      DEV_SERVER_SOCKET_DOWN,
      false,
    ],
    ["notice in different case", SOCKET_NEVER_OPENED.toUpperCase(), false],
    ["unrelated Error", new Error("network down"), false],
    ["unrelated string", "quota exceeded", false],
    ["object whose message is not text", { message: 42 }, false],
    ["object without a message", { reason: SOCKET_NEVER_OPENED }, false],
    ["null", null, false],
    ["undefined", undefined, false],
    ["number", 404, false],
  ])("%s → %s", (_label, reason, expected) => {
    expect(isSuppressedRejection(reason)).toBe(expected);
  });
});

describe("installRejectionFilter", () => {
  it.each([
    ["stops a socket-never-opened rejection", SOCKET_NEVER_OPENED, true],
    ["passes an unrelated rejection on", new Error("boom"), false],
  ])("%s", (_label, reason, suppressed) => {
    const remove = installRejectionFilter(window);
    const later = vi.fn();
    window.addEventListener("unhandledrejection", later);
    try {
      const event = rejectionEvent(reason);
      window.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(suppressed);
      expect(later).toHaveBeenCalledTimes(suppressed ? 0 : 1);
    } finally {
      window.removeEventListener("unhandledrejection", later);
      remove();
    }
  });

  it("stops filtering once removed", () => {
    installRejectionFilter(window)();
    const later = vi.fn();
    window.addEventListener("unhandledrejection", later);
    try {
      const event = rejectionEvent(SOCKET_NEVER_OPENED);
      window.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(false);
      expect(later).toHaveBeenCalledOnce();
    } finally {
      window.removeEventListener("unhandledrejection", later);
    }
  });
});

describe("unregisterServiceWorkers", () => {
  function registration(outcome: "ok" | "fails"): RegistrationLike & {
    unregister: ReturnType<typeof vi.fn>;
  } {
    return {
      unregister: vi.fn(() =>
        outcome === "ok"
          ? Promise.resolve(true)
          : Promise.reject(new Error("unregister refused")),
      ),
    };
  }

  it("does nothing where service workers are unavailable", async () => {
    const log = vi.fn();
    await expect(unregisterServiceWorkers({}, log)).resolves.toBe(0);
    await expect(
      unregisterServiceWorkers({ serviceWorker: undefined }, log),
    ).resolves.toBe(0);
    expect(log).not.toHaveBeenCalled();
  });

  it.each([
    [["ok", "ok", "ok"] as const],
    [["ok", "fails", "ok"] as const],
    [["fails"] as const],
    [[] as const],
  ])(
    "unregisters every registration (%j) and logs each success",
    async (outcomes) => {
      const registrations = outcomes.map(registration);
      const log = vi.fn();
      const removed = await unregisterServiceWorkers(
        {
          serviceWorker: {
            getRegistrations: () => Promise.resolve(registrations),
          },
        },
        log,
      );
      const successes = outcomes.filter((o) => o === "ok").length;
      for (const each of registrations) {
        expect(each.unregister).toHaveBeenCalledOnce();
      }
      expect(removed).toBe(successes);
      expect(log.mock.calls).toEqual(
        Array.from({ length: successes }, () => [SW_UNREGISTERED_MESSAGE]),
      );
    },
  );

  it("resolves quietly when registrations cannot be listed", async () => {
    const log = vi.fn();
    const removed = await unregisterServiceWorkers(
      {
        serviceWorker: {
          getRegistrations: () =>
            Promise.reject(new DOMException("denied", "SecurityError")),
        },
      },
      log,
    );
    expect(removed).toBe(0);
    expect(log).not.toHaveBeenCalled();
  });
});
