import type { ReactNode } from "react";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { openWebAddress } from "../media/links.ts";
import { Picture } from "../media/Picture.tsx";
import { NA, type ListFilm, type Movie } from "./movieRecord.ts";
import { useMovieCard, type ListView } from "./useMovieCard.ts";

const FILM_LINKS = [
  {
    label: "▶ Watch Trailer",
    field: "trailerUrl",
    success: "Redirecting to YouTube Trailer Search",
    failure: "Unable to open YouTube.",
  },
  {
    label: "🌐 IMDb",
    field: "imdbUrl",
    success: "Redirecting to IMDb profile",
    failure: "Unable to open IMDb.",
  },
  {
    label: "🎞 TMDb",
    field: "tmdbUrl",
    success: "Redirecting to TMDb directory",
    failure: "Unable to open TMDb.",
  },
  {
    label: "🍅 Tomatoes",
    field: "rtUrl",
    success: "Redirecting to Rotten Tomatoes",
    failure: "Unable to open Rotten Tomatoes.",
  },
] as const;

const joined = (items: readonly string[], separator: string) =>
  items.length > 0 ? items.join(separator) : NA;

function Poster({
  src,
  title,
  large,
}: {
  src: string;
  title: string;
  large?: boolean;
}) {
  const size = large ? "h-44 w-32" : "h-24 w-16";
  return (
    <Picture
      sources={[src]}
      alt={`${title} poster`}
      className={`${size} shrink-0 rounded-lg object-cover`}
      fallback={
        <div
          aria-hidden="true"
          className={`${size} flex shrink-0 items-center justify-center rounded-lg bg-slate-200 text-3xl dark:bg-slate-800`}
        >
          🎬
        </div>
      }
    />
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-1">
      <h5 className="text-sm font-semibold">{title}</h5>
      <div className="text-sm">{children}</div>
    </section>
  );
}

function Film({
  movie,
  onSimilar,
}: {
  movie: Movie;
  onSimilar: (title: string) => void;
}) {
  if (movie.notFound)
    return (
      <div className="space-y-1 text-center" data-movie-not-found>
        <p aria-hidden="true" className="text-4xl">
          🎬
        </p>
        <p className="font-bold">Movie not found</p>
        <p className="text-sm">
          We couldn't find a movie matching your search.
        </p>
        <p className="text-sm">Try another movie title.</p>
      </div>
    );
  return (
    <article className="space-y-3" data-movie-film={movie.title}>
      <div className="flex gap-3">
        <Poster src={movie.poster} title={movie.title} large />
        <div className="min-w-0 space-y-1">
          <h4 className="text-lg font-bold">{movie.title}</h4>
          <p className="text-sm font-semibold">⭐ {movie.rating}</p>
          <p className="text-sm">{joined(movie.genre, " • ")}</p>
          <p className="flex flex-wrap gap-3 text-sm">
            <span>⏱ {movie.runtime}</span>
            <span>📅 {movie.year || NA}</span>
            <span>🔞 {movie.ageRating}</span>
          </p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <div>
          <dt className="font-semibold">🎥 Director</dt>
          <dd>{movie.director}</dd>
        </div>
        <div>
          <dt className="font-semibold">🌍 Language</dt>
          <dd>{movie.language}</dd>
        </div>
      </dl>
      <Section title="👥 Main Cast">{joined(movie.cast, " • ")}</Section>
      <Section title="📖 Plot Summary">
        <p className="whitespace-pre-line">{movie.plot}</p>
      </Section>
      <Section title="📊 Cinematic Ledger">
        <dl className="grid grid-cols-2 gap-2" data-movie-ledger>
          <div>
            <dt className="text-xs text-slate-500">💰 Budget</dt>
            <dd>{movie.budget}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">💵 Box Office</dt>
            <dd>{movie.boxOffice}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">🎮 Streaming</dt>
            <dd>{joined(movie.streaming, ", ")}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">🏆 Key Awards</dt>
            <dd>{movie.awards}</dd>
          </div>
        </dl>
      </Section>
      {movie.similar.length > 0 ? (
        <Section title="🎞 Similar Recommend Nodes">
          <ul className="flex flex-wrap gap-2">
            {movie.similar.map((title) => (
              <li key={title}>
                <button
                  type="button"
                  className="btn-secondary"
                  onClick={() => onSimilar(title)}
                >
                  🎬 {title}
                </button>
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      <div className="flex flex-wrap gap-2">
        {FILM_LINKS.map((link) => (
          <button
            key={link.field}
            type="button"
            className="btn-secondary"
            onClick={() =>
              void openWebAddress(movie[link.field], {
                success: link.success,
                failure: link.failure,
              })
            }
          >
            {link.label}
          </button>
        ))}
      </div>
    </article>
  );
}

function FilmList({
  films,
  onChoose,
}: {
  films: readonly ListFilm[];
  onChoose: (film: ListFilm) => void;
}) {
  return (
    <ul className="space-y-2" data-movie-list>
      {films.map((film) => (
        <li key={film.title}>
          <button
            type="button"
            className="flex w-full gap-3 rounded-xl p-2 text-left hover:bg-slate-100 dark:hover:bg-slate-800"
            onClick={() => onChoose(film)}
          >
            <Poster src={film.poster} title={film.title} />
            <span className="min-w-0 space-y-0.5">
              <span className="block font-semibold">{film.title}</span>
              <span className="block text-xs">
                ★ {film.rating.split("/")[0]} · 📅 {film.year || NA} ·{" "}
                {film.genre.join(", ")}
              </span>
              <span className="line-clamp-2 block text-xs text-slate-600 dark:text-slate-300">
                {film.plot}
              </span>
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function List({
  view,
  onChoose,
}: {
  view: ListView;
  onChoose: (film: ListFilm) => void;
}) {
  const [heading, bio, listTitle, films] =
    view.kind === "franchise"
      ? [
          `🛡️ Studio & Franchise Portfolio: ${view.franchise.name}`,
          view.franchise.bio,
          "🎬 Franchise Showcase Releases",
          view.franchise.films,
        ]
      : view.kind === "person"
        ? [
            `👤 ${view.person.type === "director" ? "Director Hub" : "Actor Spotlight"}: ${view.person.name}`,
            view.person.bio,
            "🎬 Acclaimed Filmography Node",
            view.person.films,
          ]
        : [
            `🎭 Genre Node Directory: ${view.genre.name}`,
            "",
            "🎬 Top Genre Selections",
            view.genre.films,
          ];
  return (
    <div className="space-y-3" data-movie-view={view.kind}>
      <h4 className="text-lg font-bold">{heading}</h4>
      {bio ? <p className="text-sm">{bio}</p> : null}
      <h5 className="text-sm font-semibold">{listTitle}</h5>
      <FilmList films={films} onChoose={onChoose} />
    </div>
  );
}

/** The movie card: a film, or a franchise, film maker or genre with its films. */
export default function MovieCard({ prompt }: CardBodyProps) {
  const { state, chooseFromList, chooseSimilar, back } = useMovieCard(prompt);
  const view = state.history[state.history.length - 1];
  return (
    <div className="space-y-3" data-movie-card aria-busy={state.loading}>
      <div className="flex items-center gap-2">
        {state.history.length >= 2 ? (
          <button type="button" className="btn-secondary" onClick={back}>
            ← Back
          </button>
        ) : null}
        {view && !state.loading ? (
          <p className="text-xs font-semibold text-indigo-700 dark:text-indigo-300">
            🔍 {view.label}
          </p>
        ) : null}
      </div>
      {state.loading || !view ? (
        <p role="status" className="text-sm text-slate-500" data-movie-loading>
          Decrypting Cinema Database...
        </p>
      ) : view.kind === "film" ? (
        <Film movie={view.found.movie} onSimilar={chooseSimilar} />
      ) : (
        <List view={view} onChoose={chooseFromList} />
      )}
    </div>
  );
}
