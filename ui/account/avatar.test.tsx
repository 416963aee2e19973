import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { avatarView, initialsOf } from "./avatar.ts";
import { Avatar } from "./Avatar.tsx";

afterEach(cleanup);

describe("avatar", () => {
  it.each([
    ["Ada Lovelace", null, "AL"],
    ["  grace   brewster murray hopper ", null, "GH"],
    ["Plato", null, "P"],
    ["émile zola", null, "ÉZ"],
    ["🦊 Fox", null, "🦊F"],
    ["", "moth.lover@example.test", "M"],
    [null, null, "?"],
    ["   ", "", "?"],
  ])("initials of %j (e-mail %j) are %j", (name, email, initials) => {
    expect(initialsOf(name, email)).toBe(initials);
  });

  it.each([
    ["https://photos.example.test/me.png", "photo"],
    ["http://photos.example.test/me.png", "photo"],
    ["javascript:alert(1)", "initials"],
    ["data:image/svg+xml;base64,PHN2Zz4=", "initials"],
    ["/relative/me.png", "initials"],
    ["", "initials"],
    [null, "initials"],
  ])("a photo address %j shows as %s", (photoURL, kind) => {
    expect(avatarView({ photoURL, displayName: "Ada Lovelace" }).kind).toBe(
      kind,
    );
  });

  it("shows the photo under the person's name and falls back to initials when it does not load", () => {
    render(
      <Avatar
        photoURL="https://photos.example.test/ada.png"
        displayName="Ada Lovelace"
        email="ada@example.test"
      />,
    );
    const photo = screen.getByRole("img", { name: "Ada Lovelace's avatar" });
    expect(photo.getAttribute("src")).toBe(
      "https://photos.example.test/ada.png",
    );
    fireEvent.error(photo);
    const initials = screen.getByRole("img", { name: "Ada Lovelace's avatar" });
    expect(initials.tagName).toBe("SPAN");
    expect(initials.textContent).toBe("AL");
  });
});
