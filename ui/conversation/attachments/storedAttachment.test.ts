import { describe, expect, it } from "vitest";
import {
  cutForStorage,
  dataUrlBytes,
  fitForStorage,
  STORED_IMAGE_BYTES,
} from "./storedAttachment.ts";

const bytesOf = (text: string) => new TextEncoder().encode(text).length;

describe("texts cut for storage", () => {
  it("keeps a text that fits and cuts a long one with a note", () => {
    expect(cutForStorage("short", 10)).toBe("short");
    const cut = cutForStorage("a".repeat(50), 20);
    expect(cut.startsWith("a".repeat(20) + "\n\n[Shortened for storage")).toBe(
      true,
    );
    expect(cut).toContain("first 20 of 50 characters");
  });

  it("never splits a character", () => {
    const cut = cutForStorage("é".repeat(10), 5); // two bytes each
    expect(cut.startsWith("éé\n\n")).toBe(true);
    expect(cut).not.toContain("\uFFFD");
    expect(bytesOf(cut.split("\n\n")[0]!)).toBeLessThanOrEqual(5);
  });
});

describe("records that fit a message document", () => {
  const big = `data:image/jpeg;base64,${"A".repeat(Math.ceil((STORED_IMAGE_BYTES * 4) / 3) + 400)}`;

  it("stores a large picture as its smaller copy", async () => {
    const record = await fitForStorage(
      { type: "image", name: "p.jpg", size: 9_000_000, previewUrl: big },
      new Blob(["x"]),
      { shrinkImage: async () => "data:image/jpeg;base64,c21hbGw=" },
    );
    expect(record).toEqual({
      type: "image",
      name: "p.jpg",
      size: 9_000_000,
      previewUrl: "data:image/jpeg;base64,c21hbGw=",
    });
  });

  it("keeps name and size only when no small copy can be made", async () => {
    const record = await fitForStorage(
      { type: "image", name: "p.jpg", size: 9, previewUrl: big },
      new Blob(["x"]),
      { shrinkImage: async () => null },
    );
    expect(record).toEqual({ type: "image", name: "p.jpg", size: 9 });
  });

  it("leaves a small picture alone", async () => {
    const small = "data:image/png;base64,iVBORw0KGgo=";
    expect(dataUrlBytes(small)).toBe(8);
    const record = await fitForStorage(
      { type: "image", previewUrl: small },
      undefined,
      {
        shrinkImage: () => {
          throw new Error("not asked");
        },
      },
    );
    expect(record.previewUrl).toBe(small);
  });
});
