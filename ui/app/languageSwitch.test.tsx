import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ManualAuth } from "./testing/manualAuth";
import { loadAllLanguagesFirst } from "../foundation/i18n/testing/allLanguages.ts";

loadAllLanguagesFirst();

// The administrator list is a build setting, read when the settings module loads.
vi.hoisted(() => {
  process.env.VITE_ADMIN_EMAILS = "keeper@den.test";
});
const { App } = await import("./App");

const admin = { uid: "a1", isAnonymous: false, email: "keeper@den.test" };

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("glimmet_den_device_type", "laptop");
  localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
  localStorage.setItem("glimmet_den_age_verified_a1", "true");
  vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("language switch", () => {
  it("switches every text to the chosen language and keeps it after a restart", async () => {
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit(admin);
    fireEvent.keyDown(window, { key: "t", altKey: true });
    await screen.findByRole("dialog", { name: "Settings" });
    vi.useFakeTimers();
    fireEvent.click(
      screen.getByRole("tab", { name: "Terrarium Language Protocol" }),
    );
    fireEvent.click(screen.getByRole("button", { name: /Spanish/ }));
    act(() => vi.advanceTimersByTime(150 * 20 + 600));

    screen.getByRole("dialog", { name: "Ajustes" });
    expect(document.documentElement.lang).toBe("es");
    screen.getByRole("tab", { name: "Protocolo de idioma del terrario" });
    expect(localStorage.getItem("glimmet_den_lang")).toBe("es");
    expect(
      JSON.parse(localStorage.getItem("glimmet_den_installed_habitats")!),
    ).toEqual(["en", "es"]);

    cleanup();
    vi.useRealTimers();
    const again = new ManualAuth();
    render(<App auth={again} />);
    again.emit(admin);
    screen.getByRole("button", { name: "Inicio" });
    // The workspace is a lazy chunk: give its first load time on a busy machine.
    await screen.findByRole(
      "heading",
      { name: /¡La Caja está lista!/ },
      { timeout: 15_000 },
    );
    // The workspace's own controls speak the language too.
    screen.getByRole("button", { name: "Fantasma" });
  }, 30_000);

  it("keeps the terrarium tab from a member who is no administrator", async () => {
    const auth = new ManualAuth();
    render(<App auth={auth} />);
    auth.emit({ ...admin, email: "member@den.test" });
    fireEvent.keyDown(window, { key: "t", altKey: true });
    await screen.findByRole("dialog", { name: "Settings" });
    expect(
      screen.queryByRole("tab", { name: "Terrarium Language Protocol" }),
    ).toBeNull();
  });
});
