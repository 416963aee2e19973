import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PersonaCards } from "./PersonaCards.tsx";
import { PersonaSelectorRow } from "./PersonaSelectorRow.tsx";
import { SingleModeToggle } from "./SingleModeToggle.tsx";
import { SummonAnimationSettings } from "./SummonAnimationSettings.tsx";
import { PERSONA_KEYS, type PersonaKey } from "./personaTable.ts";

const ALL_RANDOM = Object.fromEntries(
  PERSONA_KEYS.map((k) => [k, "random"]),
) as Record<PersonaKey, string>;

afterEach(cleanup);

describe("PersonaSelectorRow", () => {
  it("offers the ten personas in order, marks the selected one and moves with the arrow keys", () => {
    const picked: string[] = [];
    render(
      <PersonaSelectorRow
        selected="claude"
        label="Persona"
        onPick={(p) => picked.push(p)}
      />,
    );
    const buttons = screen.getAllByRole("button");
    expect(buttons.map((b) => b.getAttribute("aria-label"))).toEqual([
      "Flash",
      "Pro",
      "Thinking",
      "Neural Ghost",
      "The Partner",
      "DeepSeek",
      "Claude",
      "Llama",
      "Grok",
      "Chaos",
    ]);
    const claude = screen.getByRole("button", { name: "Claude" });
    expect(claude.getAttribute("aria-pressed")).toBe("true");
    expect(claude.style.backgroundColor).toBe("rgb(217, 119, 6)");
    claude.focus();
    fireEvent.keyDown(claude, { key: "ArrowRight" });
    expect(document.activeElement).toBe(
      screen.getByRole("button", { name: "Llama" }),
    );
    fireEvent.click(document.activeElement!);
    expect(picked).toEqual(["llama"]);
  });
});

describe("PersonaCards", () => {
  it("names random by its card label on the new-chat screen only and greys flash while it cools down", () => {
    const onPick = vi.fn();
    const { rerender } = render(
      <PersonaCards
        screen="newChat"
        language="en"
        summons={{ playing: {}, flashCooldown: 0.1 }}
        onPick={onPick}
      />,
    );
    const flash = screen.getByRole("button", { name: /Flash/ });
    expect((flash as HTMLButtonElement).disabled).toBe(true);
    expect(flash.textContent).toContain("0.1s");
    expect(screen.getByRole("button", { name: /Chaos/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Grok/ }));
    expect(onPick).toHaveBeenCalledWith("grok");

    rerender(
      <PersonaCards
        screen="home"
        language="en"
        summons={{ playing: { pro: "pulse" }, flashCooldown: 0 }}
        onPick={onPick}
      />,
    );
    expect(
      (screen.getByRole("button", { name: /Flash/ }) as HTMLButtonElement)
        .disabled,
    ).toBe(false);
    expect(
      screen
        .getByRole("button", { name: /Pro/ })
        .querySelector('[data-animation="pulse"]'),
    ).not.toBeNull();
  });
});

describe("SingleModeToggle", () => {
  it("names the mode it switches to", () => {
    const onToggle = vi.fn();
    const { rerender } = render(
      <SingleModeToggle singleMode={false} language="en" onToggle={onToggle} />,
    );
    fireEvent.click(
      screen.getByRole("button", { name: "Switch to Single-Persona" }),
    );
    expect(onToggle).toHaveBeenCalledOnce();
    rerender(
      <SingleModeToggle singleMode={true} language="en" onToggle={onToggle} />,
    );
    expect(
      screen.getByRole("button", { name: "Switch to Multi-Persona" }),
    ).toBeTruthy();
  });
});

describe("SummonAnimationSettings", () => {
  it("shows one block per persona in the appearance order and stores a pressed option", () => {
    const onChoose = vi.fn();
    render(
      <SummonAnimationSettings
        language="en"
        preferences={{ ...ALL_RANDOM, pro: "sparkle" }}
        onChoose={onChoose}
      />,
    );
    expect(
      screen.getAllByRole("heading", { level: 4 }).map((h) => h.textContent),
    ).toEqual([
      "Quick Bug Persona",
      "Master Mind Persona",
      "Logic Core Persona",
      "Neural Ghost Persona",
      "The Architect Persona",
      "The Scholar Persona",
      "The Vanguard Persona",
      "The Partner Persona",
      "The Rebel Persona",
      "Chaos Persona",
    ]);
    const pro = screen.getByRole("group", { name: "Master Mind Persona" });
    const options = Array.from(pro.querySelectorAll("button"));
    expect(options.map((b) => b.textContent)).toEqual([
      "Random Mix",
      "Deep Pulse",
      "Diamond Glow",
      "Tech Rotate",
      "Floaty Drift",
    ]);
    expect(
      options
        .filter((b) => b.getAttribute("aria-pressed") === "true")
        .map((b) => b.textContent),
    ).toEqual(["Diamond Glow"]);
    fireEvent.click(screen.getByRole("button", { name: "Ninja Stealth" }));
    expect(onChoose).toHaveBeenCalledWith("flash", "ninja");
  });
});
