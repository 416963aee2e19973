import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { loadAllLanguagesFirst } from "../../foundation/i18n/testing/allLanguages.ts";
import { AgeDialog } from "./AgeDialog.tsx";
import { TOO_OLD } from "./ageRules.ts";

loadAllLanguagesFirst();
afterEach(cleanup);

const TODAY = new Date(2026, 5, 15);

describe("the age dialog in another language", () => {
  it.each([
    [
      "fr",
      "2020-01-01",
      "Vous devez avoir au moins 10 ans pour utiliser Glimmet Den.",
    ],
    ["zh", "2020-01-01", "你必须年满 10 岁才能使用 Glimmet Den。"],
    ["es", "1890-01-01", "La edad debe ser de 120 años o menos."],
  ])("%s: the hint for %s reads in it", (language, dob, hint) => {
    render(
      <AgeDialog
        initialDob={null}
        onVerify={async () => null}
        language={language}
        today={TODAY}
      />,
    );
    const field = screen.getByLabelText(/\*/);
    fireEvent.change(field, { target: { value: dob } });
    expect(screen.getByRole("alert").textContent).toBe(hint);
    expect((screen.getByRole("button") as HTMLButtonElement).disabled).toBe(
      true,
    );
  });

  it("shows a refusal of the check in the language", async () => {
    render(
      <AgeDialog
        initialDob="2000-01-01"
        onVerify={async () => TOO_OLD}
        language="de"
        today={TODAY}
      />,
    );
    fireEvent.click(
      screen.getByRole("button", { name: "Prüfen und Glimmet Den betreten" }),
    );
    const refusal = await screen.findByText(
      "Das Alter darf 120 Jahre nicht überschreiten.",
    );
    expect(refusal.getAttribute("role")).toBe("alert");
  });
});
