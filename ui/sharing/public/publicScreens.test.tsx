// The public pages' rules: card labels, what of a stored profile is shown,
// and addresses that read nothing at all.
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { loadLanguage } from "../../foundation/i18n/translate.ts";
import { PublicProfileScreen } from "./PublicProfileScreen.tsx";
import {
  badgeLabel,
  cardLabel,
  initialOf,
  publicProfile,
  sharedBox,
} from "./publicDocuments.ts";
import { LORE_NOTES, RARE_NOTE, pickLoreNote } from "./loreNotes.ts";
import { SharedChatScreen } from "./SharedChatScreen.tsx";

afterEach(cleanup);

describe("shared Box cards", () => {
  test.each([
    ["user", null, "You"],
    ["ai", "flash", "Flash"],
    ["assistant", null, "AI"],
    ["ai", "mystery", "mystery"],
    ["ai", "", "AI"],
  ])("role %s, persona %s → %s", (role, persona, label) => {
    expect(cardLabel(role, persona)).toBe(label);
  });

  test("a stored Box with odd entries still draws, with the default title", () => {
    expect(
      sharedBox({ title: "", messages: [null, { role: "user", content: 7 }] }),
    ).toEqual({
      title: "Shared Glimmet Den",
      cards: [{ label: "You", content: "" }],
    });
  });
});

describe("public profile", () => {
  test("only web photos, finite indexes and text badges are shown", () => {
    expect(
      publicProfile({
        displayName: "Ada",
        photoURL: "javascript:alert(1)",
        swarmIndex: "12",
        badges: ["weekly_hero", 3],
      }),
    ).toEqual({
      displayName: "Ada",
      photoURL: null,
      swarmIndex: null,
      badges: ["weekly_hero"],
    });
    expect(badgeLabel("weekly_hero")).toBe("weekly hero");
    expect(badgeLabel("weekly_hero", "en-GB")).toBe("weekly hero");
    expect([initialOf("ada"), initialOf("")]).toEqual(["A", "G"]);
  });

  test("badges carry their names in the chosen language, unknown ones their id", async () => {
    await loadLanguage("ja");
    expect(badgeLabel("weekly_hero", "ja")).toBe("今週のヒーロー");
    expect(badgeLabel("moon_walker", "ja")).toBe("moon walker");
  });

  test("the rare lore note comes only below its chance", () => {
    expect(pickLoreNote(() => 0.00007)).toBe(RARE_NOTE);
    expect(pickLoreNote(() => 0.5)).toBe(LORE_NOTES[9]);
    expect(pickLoreNote(() => 0.9999999)).toBe(LORE_NOTES[17]);
    expect(new Set(LORE_NOTES.map((n) => n.id)).size).toBe(18);
  });
});

describe("addresses that name no document", () => {
  test("are not found at once, without a read", () => {
    const reads: string[] = [];
    const read = async (path: string) => {
      reads.push(path);
      return null;
    };
    render(<SharedChatScreen shareId={null} read={read} />);
    expect(
      screen.getByRole("heading", { name: "Box not found 📦" }),
    ).toBeTruthy();
    cleanup();
    render(
      <PublicProfileScreen handle={null} appLink="/home-guest" read={read} />,
    );
    expect(
      screen.getByRole("heading", { name: "Profile not found" }),
    ).toBeTruthy();
    expect(reads).toEqual([]);
  });

  test("read in the language chosen on the device", async () => {
    const read = async () => null;
    render(<SharedChatScreen shareId={null} language="fr" read={read} />);
    expect(
      await screen.findByRole("heading", { name: "Box introuvable 📦" }),
    ).toBeTruthy();
    expect(screen.getByText("Box publique en lecture seule")).toBeTruthy();
    cleanup();
    render(
      <PublicProfileScreen
        handle={null}
        appLink="/home-guest"
        language="de"
        read={read}
      />,
    );
    expect(
      await screen.findByRole("heading", { name: "Profil nicht gefunden" }),
    ).toBeTruthy();
    expect(screen.getByRole("link", { name: "App öffnen" })).toBeTruthy();
  });

  test("a failed read ends in not found, never a spinner", async () => {
    const read = () => Promise.reject(new Error("offline"));
    const errors = console.error;
    console.error = () => {};
    try {
      render(
        <SharedChatScreen
          shareId="0b7c6f7e-3f4a-4c1d-9e2b-5a6d7c8e9f01"
          read={read}
        />,
      );
      expect(
        await screen.findByRole("heading", { name: "Box not found 📦" }),
      ).toBeTruthy();
      expect(screen.queryByText("Opening shared Box...")).toBeNull();
    } finally {
      console.error = errors;
    }
  });
});
