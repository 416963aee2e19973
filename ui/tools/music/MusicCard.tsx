import {
  useEffect,
  useId,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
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
  unavailable: "tool_music_no_preview",
  refused: "tool_music_playback_failed",
} as const satisfies Record<string, TextKey>;
type Translate = (key: TextKey) => string;

function Player({
  owner,
  track,
  t,
}: {
  owner: string;
  track: Track;
  t: Translate;
}) {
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
          aria-label={playing ? t("tool_music_pause") : t("tool_music_play")}
          onClick={toggle}
        >
          {playing ? "⏸" : "▶"}
        </button>
        <span className="text-sm" data-music-status>
          {playing ? t("tool_music_streaming") : t("tool_music_paused")}
        </span>
      </div>
      <div className="flex items-center gap-2 text-xs tabular-nums">
        <div
          role="slider"
          tabIndex={0}
          aria-label={t("tool_music_position")}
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
          {t(PROBLEMS[state.problem])}
        </p>
      ) : null}
    </div>
  );
}

/** The music card: the prompt's track with its preview, and more like it. */
export default function MusicCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const result = useLookup(musicMemo, prompt, () => lookUpMusicHere(prompt));
  const [index, setIndex] = useState(0);
  const owner = useId();
  useEffect(() => () => previewPlayer.release(owner), [owner]);

  if (!result)
    return (
      <p role="status" className="text-sm text-slate-500" data-music-loading>
        {t("tool_loading_music")}
      </p>
    );
  const track = result.tracks[index];
  if (!track)
    return (
      <p className="text-sm" data-music-none>
        {t("tool_music_none")}
      </p>
    );
  const title = track.trackName || t("tool_music_unknown_song");
  const artist = track.artistName || t("tool_music_unknown_artist");
  const text =
    track.trackName || track.artistName
      ? `${track.trackName} ${track.artistName}`.trim()
      : prompt;
  const others = result.tracks
    .map((other, i) => ({ other, i }))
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
          {fill(t("tool_music_detected"), { label: result.label })}
        </span>
        <span>{fill(t("tool_music_query"), { query: result.query })}</span>
      </p>
      <div className="flex gap-3">
        <Picture
          sources={[largeArtwork(track), track.artworkUrl100]}
          alt={fill(t("tool_music_artwork"), { title })}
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
          <p>
            {fill(t("tool_music_album"), {
              album: track.collectionName || t("tool_music_single"),
            })}
          </p>
          <p className="flex flex-wrap gap-3">
            <span>
              📅 {track.releaseDate.slice(0, 4) || t("tool_music_unknown")}
            </span>
            <span>🏷️ {track.primaryGenreName || t("tool_music_genre")}</span>
            <span>⏱️ {duration(track.trackTimeMillis)}</span>
          </p>
        </div>
      </div>
      <Player key={index} owner={owner} track={track} t={t} />
      <div className="flex flex-wrap gap-2">
        {SERVICES.map((service) => (
          <button
            key={service.service}
            type="button"
            className="btn-secondary"
            onClick={() =>
              void openWebAddress(service.address(text, track), {
                success: {
                  key: "tool_music_opening",
                  values: { service: service.service, text },
                },
                failure: { key: "tool_music_open_failed" },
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
              ? t("tool_music_top_songs")
              : t("tool_music_similar")}
          </h5>
          <p className="text-xs text-slate-500">{t("tool_music_playlists")}</p>
          <ul className="space-y-1">
            {others.map(({ other, i }) => (
              <li key={`${other.trackId ?? "track"}-${i}`}>
                <button
                  type="button"
                  className="flex w-full items-center gap-2 rounded-lg p-1 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-800"
                  onClick={() => choose(i)}
                >
                  <Picture
                    sources={[other.artworkUrl60]}
                    alt=""
                    className="h-8 w-8 rounded"
                    fallback={<span aria-hidden="true">🎵</span>}
                  />
                  <span>
                    {other.trackName || t("tool_music_unknown_song")} ·{" "}
                    {other.artistName || t("tool_music_unknown_artist")}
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
