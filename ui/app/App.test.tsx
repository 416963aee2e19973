import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { ErrorScreen } from "./ErrorScreen";
import { ManualAuth } from "./testing/manualAuth";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("App start-up", () => {
  it("stores the hosted API origin as the override at first render", () => {
    render(<App auth={new ManualAuth()} />);
    expect(localStorage.getItem("glimmet_den_custom_api_url")).toBe(
      window.location.origin,
    );
  });

  it("sends its first /api request to the override's origin", () => {
    const requested: string[] = [];
    vi.stubGlobal("fetch", (input: string) => {
      requested.push(input);
      return new Promise<Response>(() => {});
    });
    localStorage.setItem(
      "glimmet_den_custom_api_url",
      "https://api.example.test/",
    );
    render(<App />);
    expect(requested).toEqual([
      "https://api.example.test/api/diagnostics/health",
    ]);
  });

  it("offers the bypass after 5 s and signs out when it is used", () => {
    vi.useFakeTimers();
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    expect(screen.getByText("Launching Neural Swarm...")).toBeTruthy();
    expect(
      screen.queryByRole("button", { name: "Bypass Stuck Load" }),
    ).toBeNull();
    act(() => vi.advanceTimersByTime(5_000));
    fireEvent.click(screen.getByRole("button", { name: "Bypass Stuck Load" }));
    expect(auth.signOuts).toBe(1);
    expect(
      screen
        .getByRole("heading", { level: 1, name: "The Glimmet Den" })
        .closest("section"),
    ).not.toBeNull();
    expect(screen.queryByText("Launching Neural Swarm...")).toBeNull();
  });

  it("enters the sign-in screen with a note after 10 s", () => {
    vi.useFakeTimers();
    render(<App auth={new ManualAuth()} />);
    act(() => vi.advanceTimersByTime(10_000));
    expect(
      screen.getByText(
        "Connection taking a while. You can try logging in manually below.",
      ),
    ).toBeTruthy();
  });

  it("leaves the loading screen for a signed-in user without ever offering the bypass", () => {
    vi.useFakeTimers();
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit({ uid: "u1", isAnonymous: false, email: "a@b.test" });
    act(() => vi.advanceTimersByTime(20_000));
    expect(
      screen.queryByRole("button", { name: "Bypass Stuck Load" }),
    ).toBeNull();
    expect(document.querySelector(".workspace")?.className).toContain(
      "device-mode-",
    );
  });

  it("toggles settings with Alt+T and cycles the device type with Alt+V", async () => {
    const auth = new ManualAuth();
    localStorage.setItem("glimmet_den_device_type", "laptop");
    localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    render(<App auth={auth} />);
    auth.emit({ uid: "u1", isAnonymous: true, email: null });
    fireEvent.keyDown(window, { key: "v", altKey: true });
    expect(localStorage.getItem("glimmet_den_device_type")).toBe("mobile");
    expect(screen.getByText("Hardware Sync: MOBILE")).toBeTruthy();
    fireEvent.keyDown(window, { key: "T", altKey: true });
    // The settings panel is a lazy chunk, loading beside the workspace's.
    expect(
      await screen.findByRole(
        "dialog",
        { name: "Settings" },
        { timeout: 15_000 },
      ),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Visual Theme" }));
    fireEvent.click(screen.getByRole("button", { name: /Dark Mode/ }));
    expect(localStorage.getItem("glimmet_den_theme")).toBe("dark");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    fireEvent.keyDown(window, { key: "t", altKey: true });
    expect(screen.queryByRole("dialog")).toBeNull();
  }, 30_000);
});

describe("first start", () => {
  const guest = { uid: "g1", isAnonymous: true, email: null };
  const member = { uid: "m1", isAnonymous: false, email: "m@den.test" };

  it("asks a guest for the hardware, then shows the onboarding slides once", () => {
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit(guest);
    const chooser = screen.getByRole("dialog", { name: "Sync Your Hardware" });
    expect(chooser.textContent).toContain(
      "You can pivot your hardware sync in the Settings later.",
    );
    fireEvent.click(screen.getByRole("button", { name: /Tablet/ }));
    expect(localStorage.getItem("glimmet_den_device_type")).toBe("tablet");
    expect(document.querySelector(".workspace")?.className).toContain(
      "device-mode-tablet",
    );
    expect(
      screen.queryByRole("dialog", { name: "Sync Your Hardware" }),
    ).toBeNull();
    screen.getByRole("dialog", { name: "Welcome to Glimmet Den" });
    expect(localStorage.getItem("glimmet_den_seen_onboarding_v3")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    screen.getByRole("dialog", { name: "Companion Touch" });
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(localStorage.getItem("glimmet_den_seen_onboarding_v3")).toBe("true");

    // The next start finds the stored type and the seen flag.
    cleanup();
    const again = new ManualAuth();
    render(<App auth={again} />);
    again.emit(guest);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["a stored laptop", "laptop", false],
    ["a stored tv, which counts as absent", "tv", true],
    ["nothing stored", null, true],
  ] as const)("with %s, asks for the hardware: %s", (_label, stored, asks) => {
    if (stored) localStorage.setItem("glimmet_den_device_type", stored);
    localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit(guest);
    const chooser = screen.queryByRole("dialog", {
      name: "Sync Your Hardware",
    });
    expect(chooser !== null).toBe(asks);
    // A usable type is stored from the first render on, asked or not.
    expect(localStorage.getItem("glimmet_den_device_type")).toMatch(
      /^(mobile|tablet|laptop)$/,
    );
  });

  it("waits for a member's age verification before asking", () => {
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit(member);
    expect(screen.queryByRole("dialog")).toBeNull();

    cleanup();
    localStorage.removeItem("glimmet_den_device_type");
    localStorage.setItem("glimmet_den_age_verified_m1", "true");
    const verified = new ManualAuth();
    render(<App auth={verified} />);
    verified.emit(member);
    screen.getByRole("dialog", { name: "Sync Your Hardware" });
  });

  it("closes the onboarding slides with Escape and stores them as seen", () => {
    localStorage.setItem("glimmet_den_device_type", "mobile");
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit(guest);
    fireEvent.keyDown(
      screen.getByRole("dialog", { name: "Welcome to Glimmet Den" }),
      { key: "Escape" },
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(localStorage.getItem("glimmet_den_seen_onboarding_v3")).toBe("true");
  });
});

describe("ErrorScreen", () => {
  function Broken(): never {
    throw new Error("render failed");
  }

  it.each([
    ["Reload App", false],
    ["Clear Storage & Retry", true],
  ])("%s reloads%s", (button, clears) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem("glimmet_den_theme", "dark");
    let reloads = 0;
    render(
      <ErrorScreen reload={() => (reloads += 1)}>
        <Broken />
      </ErrorScreen>,
    );
    expect(
      screen.getByRole("heading", { name: "Something went wrong" }),
    ).toBeTruthy();
    expect(screen.getByText("render failed")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(reloads).toBe(1);
    expect(localStorage.getItem("glimmet_den_theme")).toBe(
      clears ? null : "dark",
    );
  });
});
