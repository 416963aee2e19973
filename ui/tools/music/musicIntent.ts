/**
 * What a music prompt asks for: a song (maybe by an artist), an artist's
 * songs, an album, a genre or a playlist, and the query each is searched
 * with. The card's own command word ("music believer") is not part of the
 * query.
 */

export type MusicIntent = "song" | "artist" | "album" | "genre" | "playlist";

export const INTENT_LABELS: Readonly<Record<MusicIntent, string>> = {
  song: "Song Intent",
  artist: "Artist Intent",
  album: "Album Intent",
  genre: "Genre Intent",
  playlist: "Playlist Intent",
};

export interface MusicRequest {
  readonly intent: MusicIntent;
  readonly query: string;
  readonly song?: string;
  readonly artist?: string;
  readonly genre?: string;
}

const COMMAND_WORD = /^(?:music|song|tune)\s+/;
const LEADING =
  /^(?:play|listen to|stream|search for|find|who sings|who sang|album of|songs by|latest|best|top|popular|new)\s*/;
const REQUEST =
  /^(?:play|listen to|stream|search for|find|who sings|who sang|album of)\s*/;
const TRAILING = /\s*(?:songs|tracks|music|albums|playlists|playlist)$/;

const GENRE_WORDS = [
  "lofi",
  "lo-fi",
  "jazz",
  "rock",
  "pop",
  "hip hop",
  "hip-hop",
  "classical",
  "piano",
  "relaxing",
  "anime",
  "workout",
  "gaming",
  "chill",
  "electronic",
  "edm",
];

/** Performers and composers whose name alone asks for their songs. */
export const KNOWN_ARTISTS = [
  "taylor swift",
  "ed sheeran",
  "imagine dragons",
  "the weeknd",
  "billie eilish",
  "ariana grande",
  "bruno mars",
  "dua lipa",
  "justin bieber",
  "beyonce",
  "adele",
  "coldplay",
  "eminem",
  "drake",
  "bts",
  "arijit singh",
  "a r rahman",
  "hans zimmer",
];

export function baseQuery(prompt: string): string {
  return prompt
    .trim()
    .toLowerCase()
    .replace(COMMAND_WORD, "")
    .replace(LEADING, "")
    .replace(TRAILING, "")
    .replace(/\?$/, "")
    .trim();
}

export function readMusicPrompt(prompt: string): MusicRequest {
  const p = prompt.trim().toLowerCase().replace(COMMAND_WORD, "");
  const base = baseQuery(prompt);

  // "{song} by {artist}"; "songs by {artist}" is the artist rule's.
  const by = /^(.+?)\s+by\s+(.+)$/.exec(p);
  if (by && !/^(?:songs|music|tracks)$/.test(by[1]!.trim())) {
    const song = by[1]!.replace(REQUEST, "").trim();
    const artist = by[2]!.replace(TRAILING, "").replace(/\?$/, "").trim();
    return { intent: "song", song, artist, query: `${song} ${artist}`.trim() };
  }
  const sings = /^who (?:sings|sang)\s*(.*)$/.exec(p);
  if (sings) {
    const song = sings[1]!.replace(/\?/g, "").trim();
    return { intent: "song", song, query: song };
  }
  const album = /^album of\s*(.*)$/.exec(p);
  if (album)
    return { intent: "album", query: album[1]!.replace(/\?$/, "").trim() };
  const songsBy = /^(?:songs|music|tracks) by\s*(.*)$/.exec(p);
  if (songsBy) {
    const artist = songsBy[1]!.replace(/\?$/, "").trim();
    return { intent: "artist", artist, query: artist };
  }
  const named =
    /^(?:latest|new|top|best|popular)\s+(.+?)\s+(?:songs|tracks|music|albums)$/.exec(
      p,
    );
  if (named) return { intent: "artist", artist: named[1]!, query: named[1]! };
  const genre = GENRE_WORDS.find((word) => p.includes(word));
  if (genre)
    return {
      intent: p.includes("playlist") ? "playlist" : "genre",
      genre,
      query: base,
    };
  const artist = KNOWN_ARTISTS.find((name) => p.includes(name));
  if (artist) return { intent: "artist", artist: base, query: base };
  return { intent: "song", song: base, query: base };
}

/** The searches in order: the query, then the artist, the song, the genre's music and popular hits. */
export function musicSearchTerms(request: MusicRequest): string[] {
  const terms = [
    request.query,
    request.artist ?? "",
    request.song ?? "",
    request.genre ? `${request.genre} music` : "",
    "popular hits",
  ].map((term) => term.trim());
  return terms.filter((term, i) => term !== "" && terms.indexOf(term) === i);
}
