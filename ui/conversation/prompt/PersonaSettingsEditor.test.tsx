import {
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useState } from "react";
import { PersonaSettingsEditor } from "./PersonaSettingsEditor.tsx";
import {
  DEFAULT_PERSONA_SETTINGS,
  withField,
  type EditableField,
  type PersonaSettingsMap,
} from "./personaSettings.ts";
import type { PersonaKey } from "../personas/personaTable.ts";

function Harness(props: { initial: PersonaSettingsMap }) {
  const [settings, setSettings] = useState(props.initial);
  return (
    <PersonaSettingsEditor
      language="en"
      settings={settings}
      onChange={(persona: PersonaKey, field: EditableField, value: string) =>
        setSettings((now) => withField(now, persona, field, value as never))
      }
    />
  );
}

const pressed = (group: HTMLElement) =>
  within(group)
    .getAllByRole("button")
    .filter((b) => b.getAttribute("aria-pressed") === "true")
    .map((b) => b.textContent);

describe("PersonaSettingsEditor", () => {
  afterEach(cleanup);

  it("lists the personas in order with their editor titles and highlights current values", () => {
    render(<Harness initial={DEFAULT_PERSONA_SETTINGS} />);
    expect(screen.getByText("AI Personality Node")).toBeTruthy();
    expect(
      screen.getAllByRole("heading", { level: 5 }).map((h) => h.textContent),
    ).toEqual([
      "Flash",
      "Pro",
      "Thinking",
      "ChatGPT",
      "GPT Mini",
      "DeepSeek",
      "Claude",
      "Llama",
      "Grok",
      "Chaos",
    ]);
    expect(
      pressed(screen.getByRole("group", { name: "Flash: Response Length" })),
    ).toEqual(["Short"]);
    expect(
      pressed(screen.getByRole("group", { name: "Chaos: Behavior Tone" })),
    ).toEqual(["Aggressive"]);
  });

  it("highlights field defaults for a persona without a record and changes one field on press", () => {
    render(<Harness initial={{}} />);
    const tone = screen.getByRole("group", { name: "Grok: Behavior Tone" });
    expect(pressed(tone)).toEqual(["Professional"]);
    fireEvent.click(within(tone).getByRole("button", { name: "Stoic" }));
    expect(pressed(tone)).toEqual(["Stoic"]);
    expect(
      pressed(screen.getByRole("group", { name: "Grok: Emoji Usage" })),
    ).toEqual(["Some"]);
  });
});
