import { describe, expect, test } from "vitest";
import type { Attempt } from "../media/lookupMemo.ts";
import { createItunesFetch, itunesAddress } from "../media/itunes.ts";
import { musicSearchTerms, readMusicPrompt } from "./musicIntent.ts";
import { duration, lookUpMusic, trackFrom } from "./musicLookup.ts";
import { createPreviewPlayer, type AudioLike } from "./previewPlayer.ts";

describe("music prompts", () => {
  test.each([
    ["music believer", { intent: "song", query: "believer" }],
    [
      "play believer by imagine dragons",
      {
        intent: "song",
        song: "believer",
        artist: "imagine dragons",
        query: "believer imagine dragons",
      },
    ],
    [
      "music shape of you by ed sheeran songs",
      {
        intent: "song",
        artist: "ed sheeran",
        query: "shape of you ed sheeran",
      },
    ],
    [
      "who sings bohemian rhapsody?",
      { intent: "song", query: "bohemian rhapsody" },
    ],
    ["album of 1989", { intent: "album", query: "1989" }],
    ["songs by adele", { intent: "artist", query: "adele" }],
    ["music songs by", { intent: "artist", query: "" }],
    ["top arijit singh songs", { intent: "artist", query: "arijit singh" }],
    [
      "music lofi playlist",
      { intent: "playlist", genre: "lofi", query: "lofi" },
    ],
    ["play some jazz", { intent: "genre", genre: "jazz", query: "some jazz" }],
    ["music coldplay live", { intent: "artist", query: "coldplay live" }],
  ])("%j → %j", (prompt, expected) => {
    expect(readMusicPrompt(prompt)).toMatchObject(expected);
  });

  test("fallback searches in order, each once", () => {
    expect(
      musicSearchTerms(readMusicPrompt("play believer by imagine dragons")),
    ).toEqual([
      "believer imagine dragons",
      "imagine dragons",
      "believer",
      "popular hits",
    ]);
    expect(musicSearchTerms(readMusicPrompt("music songs by"))).toEqual([
      "popular hits",
    ]);
    expect(musicSearchTerms(readMusicPrompt("music lofi playlist"))).toEqual([
      "lofi",
      "lofi music",
      "popular hits",
    ]);
  });
});

// iTunes Search as it answers: {resultCount, results}.
function itunes(answer: (term: string) => unknown[] | number) {
  const asked: string[] = [];
  const fetcher = async (url: string) => {
    const u = new URL(url);
    asked.push(
      `${u.searchParams.get("term")}|${u.searchParams.get("media")}|${u.searchParams.get("limit")}`,
    );
    const results = answer(u.searchParams.get("term") ?? "");
    if (typeof results === "number")
      return new Response("{}", { status: results });
    return new Response(
      JSON.stringify({ resultCount: results.length, results }),
    );
  };
  return {
    fetch: createItunesFetch(fetcher, "https://itunes.test/search"),
    asked,
  };
}
const attempt: Attempt = async (_what, call) => {
  try {
    return await call();
  } catch {
    return undefined;
  }
};
const HIT = { trackName: "Popular Song", artistName: "Someone" };

describe("the music look-up", () => {
  test("the address carries term, media and limit", () => {
    expect(
      itunesAddress("believer", "music", 12, "https://itunes.test/search"),
    ).toBe("https://itunes.test/search?term=believer&media=music&limit=12");
  });

  test("with nothing after songs by, it falls through to the popular hits", async () => {
    const service = itunes((term) => (term === "popular hits" ? [HIT] : []));
    const result = await lookUpMusic("music songs by", {
      itunes: service.fetch,
      attempt,
    });
    expect(service.asked).toEqual(["popular hits|music|12"]);
    expect(result).toMatchObject({
      label: "Artist Intent",
      query: "popular hits",
    });
    expect(result.tracks[0]!.trackName).toBe("Popular Song");
  });

  test("a failing search counts as no results; all failing is no tracks", async () => {
    const first = itunes((term) => (term === "believer" ? 500 : [HIT]));
    const found = await lookUpMusic("music believer", {
      itunes: first.fetch,
      attempt,
    });
    expect(found.query).toBe("popular hits");
    const down = itunes(() => 503);
    const none = await lookUpMusic("music believer", {
      itunes: down.fetch,
      attempt,
    });
    expect(none.tracks).toEqual([]);
  });

  test("a track keeps only what iTunes gave", () => {
    const track = trackFrom({ trackName: "No Id", trackTimeMillis: 204000 });
    expect(track).toMatchObject({
      trackId: null,
      previewUrl: "",
      collectionName: "",
    });
    expect(duration(track.trackTimeMillis)).toBe("3:24");
    expect(duration(null)).toBe("Unknown");
  });
});

class FakeAudio implements AudioLike {
  src = "";
  currentTime = 0;
  duration = 30;
  paused = true;
  private listeners = new Map<string, (() => void)[]>();
  constructor(private readonly refuse?: DOMException) {}
  addEventListener(type: string, listener: () => void) {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  emit(type: string) {
    this.listeners.get(type)?.forEach((l) => l());
  }
  async play() {
    if (this.refuse) throw this.refuse;
    this.paused = false;
    this.emit("playing");
  }
  pause() {
    if (this.paused) return;
    this.paused = true;
    this.emit("pause");
  }
}

describe("one preview plays at a time", () => {
  test("a second card's preview stops the first", async () => {
    const audio = new FakeAudio();
    const player = createPreviewPlayer(() => audio);
    await player.play("card-a", "https://audio.test/a.m4a");
    expect(player.get()).toMatchObject({ owner: "card-a", playing: true });
    await player.play("card-b", "https://audio.test/b.m4a");
    expect(player.get()).toMatchObject({ owner: "card-b", playing: true });
    expect(audio.src).toBe("https://audio.test/b.m4a");
    // The first card no longer owns the player, so its pause does nothing.
    player.pause("card-a");
    expect(player.get().playing).toBe(true);
    player.release("card-b");
    expect(player.get()).toMatchObject({ owner: null, playing: false });
    expect(audio.paused).toBe(true);
  });

  test.each([
    [
      "a refused playback",
      new DOMException("blocked", "NotAllowedError"),
      "refused",
    ],
    [
      "a preview that does not load",
      new DOMException("404", "NotSupportedError"),
      "unavailable",
    ],
  ])("%s is reported to its card", async (_label, error, problem) => {
    const player = createPreviewPlayer(() => new FakeAudio(error));
    await player.play("card", "https://audio.test/x.m4a");
    expect(player.get()).toMatchObject({
      owner: "card",
      playing: false,
      problem,
    });
  });

  test("seeking moves through the preview", async () => {
    const audio = new FakeAudio();
    const player = createPreviewPlayer(() => audio);
    await player.play("card", "https://audio.test/a.m4a");
    player.seek("card", 0.5);
    expect(audio.currentTime).toBe(15);
    expect(player.get().progress).toBe(0.5);
    player.seek("other", 0.9);
    expect(audio.currentTime).toBe(15);
  });
});
