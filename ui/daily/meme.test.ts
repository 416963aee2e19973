import { describe, expect, test } from "vitest";
import { ROTATING_MEMES } from "./content/memes.ts";
import { gradientFor } from "./gradients.ts";
import { effectiveMeme, memeChoice, memeForDate, memeSeed } from "./meme.ts";
import { alternativePhoto, readMemePhotoSettings } from "./memePhotos.ts";
import { safePhotoAddress } from "./photoAddress.ts";

const noPhotos = readMemePhotoSettings({});

describe("memeForDate", () => {
  test.each([
    ["2026-03-15", 26, "AI Prompt Engineering"],
    ["2026-03-16", 17, "Weekend Relativity Mirage"],
    ["2026-01-01", 22, "The Git Push Panic"],
  ])("%s is rotating meme %i, %s", (date, index, title) => {
    expect(memeChoice(date)).toEqual({ index });
    expect(memeForDate(date, noPhotos).title).toBe(title);
  });

  test("the seed wraps each product to signed 32 bits before the XOR", () => {
    // 2026 × 73856093 = 149 632 444 418 overflows 32 bits.
    const wrapped = (n: number) => (((n % 2 ** 32) + 2 ** 32) % 2 ** 32) | 0;
    const expected =
      wrapped(2026 * 73856093) ^ wrapped(3 * 19349663) ^ wrapped(15 * 83492791);
    expect(memeSeed(2026, 3, 15)).toBe(expected);
    expect(memeSeed(2026, 3, 15)).toBeLessThan(0);
  });

  test.each(["1999-12-25", "2026-12-25", "2300-12-25"])(
    "%s is The Christmas Spark in any year",
    (date) =>
      expect(memeForDate(date, noPhotos).title).toBe("The Christmas Spark"),
  );

  test.each([
    // No year or year 0: 2026; absent month and day: 1.
    ["0000-03-15", "2026-03-15"],
    ["x-03-15", "2026-03-15"],
    ["2026", "2026-01-01"],
  ])("%s reads as %s", (odd, same) => {
    expect(memeChoice(odd)).toEqual(memeChoice(same));
  });

  test("texts are shown as written, capitals included", () => {
    const gamer = ROTATING_MEMES.findIndex(
      (m) => m.title === "Gamer's Hype Victory",
    );
    expect(gamer).toBe(15);
    const date = Array.from({ length: 400 }, (_, i) =>
      new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10),
    ).find(
      (d) =>
        "index" in memeChoice(d) &&
        (memeChoice(d) as { index: number }).index === gamer,
    )!;
    expect(memeForDate(date, noPhotos).title).toBe("Gamer's Hype Victory");
  });

  test("a special meme uses our own image; others use the photo setting", () => {
    expect(memeForDate("2026-01-28", noPhotos).imageUrl).toBe(
      "/golden_dandelion_laser.jpg",
    );
    expect(memeForDate("2026-03-15", noPhotos).imageUrl).toBe("");
    const hosted = readMemePhotoSettings({
      VITE_MEME_PHOTO_BASE: "https://photos.example/memes/",
    });
    expect(memeForDate("2026-03-15", hosted).imageUrl).toBe(
      "https://photos.example/memes/prompt.jpg",
    );
  });
});

describe("effectiveMeme", () => {
  const meme = memeForDate("2026-06-07", noPhotos);
  test("present fields win, even empty or false; absent ones keep the meme's", () => {
    const shown = effectiveMeme(meme, {
      top: "",
      lightning: false,
      imageUrl: "/smug_dandelion.jpg",
    });
    expect(shown.topText).toBe("");
    expect(shown.bottomText).toBe(meme.bottomText);
    expect(shown.lightning).toBe(false);
    expect(shown.laserEyes).toBe(true);
    expect(shown.imageUrl).toBe("/smug_dandelion.jpg");
  });
});

describe("photo addresses", () => {
  test.each([
    ["https://a.example/x.jpg", "https://a.example/x.jpg"],
    ["http://a.example/x.jpg", "http://a.example/x.jpg"],
    ["/smug_dandelion.jpg", "/smug_dandelion.jpg"],
    ["data:image/jpeg;base64,AAAA", "data:image/jpeg;base64,AAAA"],
    ["javascript:alert(1)", undefined],
    ["//evil.example/x.jpg", undefined],
    ["data:text/html;base64,AAAA", undefined],
    ["x.jpg) ; background:url(evil", undefined],
    ["", undefined],
  ])("%s → %s", (text, expected) =>
    expect(safePhotoAddress(text)).toBe(expected),
  );

  test("dandelion and sixty-seven photos have one alternative; others none", () => {
    const settings = readMemePhotoSettings({
      VITE_MEME_PHOTO_DANDELION_ALTERNATIVE: "https://a.example/d.jpg",
      VITE_MEME_PHOTO_SIXTY_SEVEN_ALTERNATIVE: "https://a.example/67.jpg",
    });
    expect(alternativePhoto("/golden_dandelion_laser.jpg", settings)).toBe(
      "https://a.example/d.jpg",
    );
    expect(alternativePhoto("/screaming_lightning_kid.jpg", settings)).toBe(
      "https://a.example/67.jpg",
    );
    expect(
      alternativePhoto("https://a.example/coffee.jpg", settings),
    ).toBeUndefined();
    // The alternative itself failing is not retried with itself.
    expect(
      alternativePhoto(
        "https://a.example/d.jpg",
        readMemePhotoSettings({
          VITE_MEME_PHOTO_DANDELION_ALTERNATIVE: "https://a.example/d.jpg",
        }),
      ),
    ).toBeUndefined();
  });
});

describe("gradientFor", () => {
  test.each([
    ["Golden Dandelion", "🌼"],
    ["Legendary Sixty-Seven", "⚡"],
    ["The Christmas Spark", "🎄"],
    ["Deep Exertion Slumber", "😴"],
    ["Dark Mode Sanctuary", "🏔️"],
    ["The Git Push Panic", "🐭"],
    ["AI Prompt Engineering", "📊"],
    ["The Friday Merge", "🤖"],
    ["Semicolon Sabotage", "💬"],
    ["Logical Module Conflict", "🔥"],
  ])("%s → %s", (title, emoji) => expect(gradientFor(title).emoji).toBe(emoji));
});
