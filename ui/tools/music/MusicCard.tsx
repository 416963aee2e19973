import {
  useEffect,
  useId,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { openWebAddress, webAddress } from "../media/links.ts";
import { siteSearch } from "../media/mediaSettings.ts";
import { Picture } from "../media/Picture.tsx";
import { useLookup } from "../media/useLookup.ts";
import { duration, largeArtwork, type Track } from "./musicLookup.ts";
import { lookUpMusicHere, musicMemo } from "./musicWindow.ts";
import { previewPlayer } from "./previewPlayer.ts";

const SERVICES = [
  {
    label: "YouTube",
    service: "youtube",
    address: (text: string) => siteSearch.youtube(`${text} official`),
  },
  {
    label: "Spotify",
    service: "spotify",
    address: (text: string) => siteSearch.spotify(text),
  },
  {
    label: "Apple Music",
    service: "Apple Music",
    address: (text: string, track: Track) =>
      webAddress(track.trackViewUrl) ?? siteSearch.appleMusic(text),
  },
  {
    label: "YT Music",
    service: "ytmusic",
    address: (text: string) => siteSearch.youtubeMusic(text),
  },
] as const satisfies readonly {
  label: string;
  service: string;
  address: (text: string, track: Track) => string;
}[];

const PROBLEMS = {
  unavailable: "Audio preview not available for this track.",
  refused: "Playback failed. Preview might be blocked or unavailable.",
};

function Player({ owner, track }: { owner: string; track: Track }) {
  const state = useSyncExternalStore(
    previewPlayer.subscribe,
    previewPlayer.get,
  );
  const mine = state.owner === owner;
  const playing = mine && state.playing;
  const progress = mine ? state.progress : 0;
  const toggle = () => {
    if (playing) return previewPlayer.pause(owner);
    const url = webAddress(track.previewUrl);
    if (url === null) previewPlayer.unavailable(owner);
    else void previewPlayer.play(owner, url);
  };
  const seekTo = (event: MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width > 0)
      previewPlayer.seek(owner, (event.clientX - box.left) / box.width);
  };
  const seekByKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = { ArrowRight: 0.1, ArrowLeft: -0.1 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    previewPlayer.seek(owner, progress + step);
  };
  return (
    <div className="space-y-1" data-music-player>
      <div className="flex items-center gap-2">
        <button
          type="button"
          className="btn-primary"
          aria-label={playing ? "Pause preview" : "Play preview"}
          onClick={toggle}
        >
          {playing ? "⏸" : "▶"}
        </button>
        <span className="text-sm" data-music-status>
          {playing ? "Streaming preview..." : "Preview paused"}
        </span>
      </div>
      <div className="flex items-center gap-2 text-xs tabular-nums">
        <div
          role="slider"
          tabIndex={0}
          aria-label="Preview position"
          aria-valuemin={0}
          aria-valuemax={30}
          aria-valuenow={Math.round(progress * 30)}
          className="h-2 flex-1 cursor-pointer rounded-full bg-slate-200 dark:bg-slate-700"
          onClick={seekTo}
          onKeyDown={seekByKey}
        >
          <div
            className="h-2 rounded-full bg-indigo-600"
            style={{ width: `${progress * 100}%` }}
          />
        </div>
        <span>0:30</span>
      </div>
      {mine && state.problem ? (
        <p role="alert" className="text-sm text-red-700 dark:text-red-300">
          {PROBLEMS[state.problem]}
        </p>
      ) : null}
    </div>
  );
}

/** The music card: the prompt's track with its preview, and more like it. */
export default function MusicCard({ prompt }: CardBodyProps) {
  const result = useLookup(musicMemo, prompt, () => lookUpMusicHere(prompt));
  const [index, setIndex] = useState(0);
  const owner = useId();
  useEffect(() => () => previewPlayer.release(owner), [owner]);

  if (!result)
    return (
      <p role="status" className="text-sm text-slate-500" data-music-loading>
        Syncing music metadata...
      </p>
    );
  const track = result.tracks[index];
  if (!track)
    return (
      <p className="text-sm" data-music-none>
        No music results found. Please check your spelling or search another
        title.
      </p>
    );
  const title = track.trackName || "Unknown Song";
  const artist = track.artistName || "Unknown Artist";
  const text =
    track.trackName || track.artistName
      ? `${track.trackName} ${track.artistName}`.trim()
      : prompt;
  const others = result.tracks
    .map((t, i) => ({ t, i }))
    .filter(({ i }) => i !== index)
    .slice(0, 4);
  const choose = (i: number) => {
    previewPlayer.release(owner);
    setIndex(i);
  };

  return (
    <div className="space-y-3" data-music-card>
      <p className="flex flex-wrap items-center gap-2 text-xs">
        <span className="rounded-full bg-indigo-100 px-2 py-0.5 font-bold text-indigo-800 dark:bg-indigo-950 dark:text-indigo-200">
          {result.label} detected
        </span>
        <span>Query: "{result.query}"</span>
      </p>
      <div className="flex gap-3">
        <Picture
          sources={[largeArtwork(track), track.artworkUrl100]}
          alt={`${title} artwork`}
          className="h-28 w-28 shrink-0 rounded-xl object-cover"
          fallback={
            <div
              aria-hidden="true"
              className="flex h-28 w-28 shrink-0 items-center justify-center rounded-xl bg-slate-200 text-4xl dark:bg-slate-800"
            >
              🎵
            </div>
          }
        />
        <div className="min-w-0 space-y-0.5 text-sm">
          <h4 className="text-lg font-bold" data-music-title>
            {title}
          </h4>
          <p>{artist}</p>
          <p>Album: {track.collectionName || "Single"}</p>
          <p className="flex flex-wrap gap-3">
            <span>📅 {track.releaseDate.slice(0, 4) || "Unknown"}</span>
            <span>🏷️ {track.primaryGenreName || "Genre"}</span>
            <span>⏱️ {duration(track.trackTimeMillis)}</span>
          </p>
        </div>
      </div>
      <Player key={index} owner={owner} track={track} />
      <div className="flex flex-wrap gap-2">
        {SERVICES.map((service) => (
          <button
            key={service.service}
            type="button"
            className="btn-secondary"
            onClick={() =>
              void openWebAddress(service.address(text, track), {
                success: `Opening ${service.service} for "${text}"`,
                failure: "Unable to open that music service.",
              })
            }
          >
            {service.label}
          </button>
        ))}
      </div>
      {others.length > 0 ? (
        <section className="space-y-2">
          <h5 className="text-sm font-semibold">
            {result.intent === "artist"
              ? "Top songs by the artist"
              : "Similar & Recommended Songs"}
          </h5>
          <p className="text-xs text-slate-500">Interactive Playlists</p>
          <ul className="space-y-1">
            {others.map(({ t, i }) => (
              <li key={`${t.trackId ?? "track"}-${i}`}>
                <button
                  type="button"
                  className="flex w-full items-center gap-2 rounded-lg p-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-800"
                  onClick={() => choose(i)}
                >
                  <Picture
                    sources={[t.artworkUrl60]}
                    alt=""
                    className="h-8 w-8 rounded"
                    fallback={<span aria-hidden="true">🎵</span>}
                  />
                  <span>
                    {t.trackName || "Unknown Song"} ·{" "}
                    {t.artistName || "Unknown Artist"}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}
