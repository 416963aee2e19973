import type { ReactNode } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { openWebAddress } from "../media/links.ts";
import { Picture } from "../media/Picture.tsx";
import { NA, type ListFilm, type Movie } from "./movieRecord.ts";
import { useMovieCard, type ListView } from "./useMovieCard.ts";

const FILM_LINKS = [
  {
    label: "tool_movie_trailer",
    field: "trailerUrl",
    success: "tool_movie_to_trailer",
    failure: "tool_movie_youtube_failed",
  },
  {
    label: "tool_movie_imdb",
    field: "imdbUrl",
    success: "tool_movie_to_imdb",
    failure: "tool_movie_imdb_failed",
  },
  {
    label: "tool_movie_tmdb",
    field: "tmdbUrl",
    success: "tool_movie_to_tmdb",
    failure: "tool_movie_tmdb_failed",
  },
  {
    label: "tool_movie_tomatoes",
    field: "rtUrl",
    success: "tool_movie_to_tomatoes",
    failure: "tool_movie_tomatoes_failed",
  },
] as const satisfies readonly {
  label: TextKey;
  field: string;
  success: TextKey;
  failure: TextKey;
}[];
type Translate = (key: TextKey) => string;

const joined = (items: readonly string[], separator: string) =>
  items.length > 0 ? items.join(separator) : NA;

function Poster({
  src,
  title,
  large,
  t,
}: {
  src: string;
  title: string;
  large?: boolean;
  t: Translate;
}) {
  const size = large ? "h-44 w-32" : "h-24 w-16";
  return (
    <Picture
      sources={[src]}
      alt={fill(t("tool_movie_poster"), { title })}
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
  t,
}: {
  movie: Movie;
  onSimilar: (title: string) => void;
  t: Translate;
}) {
  if (movie.notFound)
    return (
      <div className="space-y-1 text-center" data-movie-not-found>
        <p aria-hidden="true" className="text-4xl">
          🎬
        </p>
        <p className="font-bold">{t("tool_movie_not_found")}</p>
        <p className="text-sm">{t("tool_movie_not_found_text")}</p>
        <p className="text-sm">{t("tool_movie_try_another")}</p>
      </div>
    );
  return (
    <article className="space-y-3" data-movie-film={movie.title}>
      <div className="flex gap-3">
        <Poster src={movie.poster} title={movie.title} large t={t} />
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
          <dt className="font-semibold">{t("tool_movie_director")}</dt>
          <dd>{movie.director}</dd>
        </div>
        <div>
          <dt className="font-semibold">{t("tool_movie_language")}</dt>
          <dd>{movie.language}</dd>
        </div>
      </dl>
      <Section title={t("tool_movie_cast")}>
        {joined(movie.cast, " • ")}
      </Section>
      <Section title={t("tool_movie_plot")}>
        <p className="whitespace-pre-line">{movie.plot}</p>
      </Section>
      <Section title={t("tool_movie_ledger")}>
        <dl className="grid grid-cols-2 gap-2" data-movie-ledger>
          <div>
            <dt className="text-xs text-slate-500">{t("tool_movie_budget")}</dt>
            <dd>{movie.budget}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">
              {t("tool_movie_box_office")}
            </dt>
            <dd>{movie.boxOffice}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">
              {t("tool_movie_streaming")}
            </dt>
            <dd>{joined(movie.streaming, ", ")}</dd>
          </div>
          <div>
            <dt className="text-xs text-slate-500">{t("tool_movie_awards")}</dt>
            <dd>{movie.awards}</dd>
          </div>
        </dl>
      </Section>
      {movie.similar.length > 0 ? (
        <Section title={t("tool_movie_similar")}>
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
                success: { key: link.success },
                failure: { key: link.failure },
              })
            }
          >
            {t(link.label)}
          </button>
        ))}
      </div>
    </article>
  );
}

function FilmList({
  films,
  onChoose,
  t,
}: {
  films: readonly ListFilm[];
  onChoose: (film: ListFilm) => void;
  t: Translate;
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
            <Poster src={film.poster} title={film.title} t={t} />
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
  t,
}: {
  view: ListView;
  onChoose: (film: ListFilm) => void;
  t: Translate;
}) {
  const [heading, bio, listTitle, films] =
    view.kind === "franchise"
      ? [
          fill(t("tool_movie_franchise"), { name: view.franchise.name }),
          view.franchise.bio,
          t("tool_movie_franchise_films"),
          view.franchise.films,
        ]
      : view.kind === "person"
        ? [
            fill(
              t(
                view.person.type === "director"
                  ? "tool_movie_director_hub"
                  : "tool_movie_actor_spotlight",
              ),
              { name: view.person.name },
            ),
            view.person.bio,
            t("tool_movie_filmography"),
            view.person.films,
          ]
        : [
            fill(t("tool_movie_genre"), { name: view.genre.name }),
            "",
            t("tool_movie_genre_films"),
            view.genre.films,
          ];
  return (
    <div className="space-y-3" data-movie-view={view.kind}>
      <h4 className="text-lg font-bold">{heading}</h4>
      {bio ? <p className="text-sm">{bio}</p> : null}
      <h5 className="text-sm font-semibold">{listTitle}</h5>
      <FilmList films={films} onChoose={onChoose} t={t} />
    </div>
  );
}

/** The movie card: a film, or a franchise, film maker or genre with its films. */
export default function MovieCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const { state, chooseFromList, chooseSimilar, back } = useMovieCard(prompt);
  const view = state.history[state.history.length - 1];
  return (
    <div className="space-y-3" data-movie-card aria-busy={state.loading}>
      <div className="flex items-center gap-2">
        {state.history.length >= 2 ? (
          <button type="button" className="btn-secondary" onClick={back}>
            {t("tool_movie_back")}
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
          {t("tool_loading_movies")}
        </p>
      ) : view.kind === "film" ? (
        <Film movie={view.found.movie} onSimilar={chooseSimilar} t={t} />
      ) : (
        <List view={view} onChoose={chooseFromList} t={t} />
      )}
    </div>
  );
}
