import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import {
  createAccountStore,
  initialAccountState,
} from "../account/accountState.ts";
import { NO_AGE_STATE, type AgeState } from "../account/age/ageWarden.ts";
import { loadAllLanguagesFirst } from "../foundation/i18n/testing/allLanguages.ts";
import { IdentityCard } from "./IdentityCard.tsx";

loadAllLanguagesFirst();
afterEach(cleanup);

const still = <T,>(value: T) => ({
  get: () => value,
  subscribe: () => () => {},
});

function drawCard(language: string, age: AgeState) {
  render(
    <IdentityCard
      account={createAccountStore(initialAccountState(false))}
      age={still(age)}
      handle={still<string | null>(null)}
      language={language}
      onClose={() => {}}
    />,
  );
  const card = screen.getByRole("dialog");
  const rows = Object.fromEntries(
    within(card)
      .getAllByRole("term")
      .map((term) => [term.textContent, term.nextSibling?.textContent]),
  );
  return { card, rows };
}

describe("the identity card", () => {
  it.each([
    [
      "en",
      "Identity Card",
      {
        Name: "Swarm Member",
        Age: "12 years old",
        "Date of Birth": "2014-05-01",
      },
      "Preparing public profile...",
    ],
    [
      "ja",
      "IDカード",
      { 名前: "スウォームメンバー", 年齢: "12 歳", 生年月日: "2014-05-01" },
      "公開プロフィールを準備しています...",
    ],
    [
      "hi",
      "पहचान पत्र",
      { नाम: "स्वॉर्म सदस्य", आयु: "12 वर्ष", "जन्म तिथि": "2014-05-01" },
      "सार्वजनिक प्रोफ़ाइल तैयार हो रही है...",
    ],
  ])("reads in %s", (language, title, shown, preparing) => {
    const { card, rows } = drawCard(language, {
      ...NO_AGE_STATE,
      kind: "member",
      age: 12,
      dob: "2014-05-01",
    });
    expect(screen.getByRole("dialog", { name: title })).toBe(card);
    expect(rows).toMatchObject(shown);
    within(card).getByText(preparing);
  });

  it("says what is not set in the language", () => {
    const { rows } = drawCard("de", NO_AGE_STATE);
    expect(rows).toMatchObject({
      Alter: "Nicht angegeben",
      Geburtsdatum: "Nicht angegeben",
      "E-Mail": "Gast / Offline",
    });
  });
});
