import { describe, expect, test } from "vitest";
import type { PendingAttachment } from "../conversation/send/types.ts";
import { submitAction, takenBack } from "./composerSubmit.ts";

const photo: PendingAttachment = { type: "image", name: "garden.jpg" };
const reading: PendingAttachment = {
  type: "document",
  name: "notes.pdf",
  processing: true,
};

describe("Enter in the composer", () => {
  test.each([
    ["idle, a prompt", false, "hi", null, { kind: "send" }],
    ["idle, only a file", false, "", photo, { kind: "send" }],
    ["idle, nothing", false, "  ", null, { kind: "none" }],
    [
      "replies arriving, a prompt",
      true,
      "next",
      null,
      { kind: "queue", entry: { prompt: "next", attachment: null } },
    ],
    [
      "replies arriving, a prompt and a file: the file goes with it",
      true,
      "and this?",
      photo,
      { kind: "queue", entry: { prompt: "and this?", attachment: photo } },
    ],
    [
      "a file still being read: said, not dropped",
      true,
      "sum it up",
      reading,
      { kind: "explain", text: "composer_file_still_reading" },
    ],
    [
      "idle with a file still being read: said too",
      false,
      "sum it up",
      reading,
      { kind: "explain", text: "composer_file_still_reading" },
    ],
  ] as const)("%s", (_what, typing, text, attachment, expected) => {
    expect(submitAction({ typing, text, attachment })).toEqual(expected);
  });
});

describe("Stop gives the waiting prompts back", () => {
  test("texts join the field in order and the waiting file is pending again", () => {
    expect(
      takenBack(
        [
          { prompt: "first", attachment: photo },
          { prompt: "second", attachment: null },
        ],
        "typing on",
        null,
      ),
    ).toEqual({ text: "first\n\nsecond\n\ntyping on", attachment: photo });
  });
  test("a file pending already stays the pending one", () => {
    const other: PendingAttachment = { type: "image", name: "other.jpg" };
    expect(takenBack([{ prompt: "", attachment: photo }], "", other)).toEqual({
      text: "",
      attachment: other,
    });
  });
});
