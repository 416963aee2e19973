/**
 * The music look-up: iTunes Search with the prompt's query, then the
 * fallbacks in turn until one answers any tracks. A failed request counts
 * as no tracks.
 */
import type { Attempt } from "../media/lookupMemo.ts";
import type { ItunesFetch, Raw } from "../media/itunes.ts";
import {
  INTENT_LABELS,
  musicSearchTerms,
  readMusicPrompt,
  type MusicIntent,
} from "./musicIntent.ts";

export interface Track {
  readonly trackId: number | null;
  readonly trackName: string;
  readonly artistName: string;
  readonly collectionName: string;
  readonly primaryGenreName: string;
  readonly releaseDate: string;
  readonly trackTimeMillis: number | null;
  readonly artworkUrl60: string;
  readonly artworkUrl100: string;
  readonly previewUrl: string;
  readonly trackViewUrl: string;
}

export interface MusicResult {
  readonly intent: MusicIntent;
  readonly label: string;
  /** The search that answered, or the last one tried. */
  readonly query: string;
  readonly tracks: readonly Track[];
}

const MUSIC_LIMIT = 12;

const str = (raw: Raw, key: string) =>
  typeof raw[key] === "string" ? (raw[key] as string).trim() : "";
const num = (raw: Raw, key: string) =>
  typeof raw[key] === "number" && Number.isFinite(raw[key])
    ? (raw[key] as number)
    : null;

export const trackFrom = (raw: Raw): Track => ({
  trackId: num(raw, "trackId"),
  trackName: str(raw, "trackName"),
  artistName: str(raw, "artistName"),
  collectionName: str(raw, "collectionName"),
  primaryGenreName: str(raw, "primaryGenreName"),
  releaseDate: str(raw, "releaseDate"),
  trackTimeMillis: num(raw, "trackTimeMillis"),
  artworkUrl60: str(raw, "artworkUrl60"),
  artworkUrl100: str(raw, "artworkUrl100"),
  previewUrl: str(raw, "previewUrl"),
  trackViewUrl: str(raw, "trackViewUrl"),
});

export async function lookUpMusic(
  prompt: string,
  deps: { readonly itunes: ItunesFetch; readonly attempt: Attempt },
): Promise<MusicResult> {
  const request = readMusicPrompt(prompt);
  const label = INTENT_LABELS[request.intent];
  let query = request.query;
  for (const term of musicSearchTerms(request)) {
    query = term;
    const results = await deps.attempt(`iTunes music ${term}`, () =>
      deps.itunes(term, "music", MUSIC_LIMIT),
    );
    if (results && results.length > 0)
      return {
        intent: request.intent,
        label,
        query,
        tracks: results.map(trackFrom),
      };
  }
  return { intent: request.intent, label, query, tracks: [] };
}

/** "3:24", or "Unknown". */
export function duration(millis: number | null): string {
  if (millis === null || millis <= 0) return "Unknown";
  const seconds = Math.round(millis / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

export const largeArtwork = (track: Track) =>
  track.artworkUrl100.replace("100x100bb.jpg", "400x400bb.jpg");
