/**
 * The movie card's history of views. A new prompt starts with the registry's
 * list (a franchise, film maker or genre) or the film it looks up; a film
 * chosen from a list is pushed on the history, a similar title starts a
 * fresh history; Back pops, or with one view left looks the prompt up again.
 * Only the latest look-up's answer is shown.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import type { FilmMaker, Franchise, Genre } from "./filmLists.ts";
import { lookUpMovie, type FoundMovie } from "./movieLookup.ts";
import type { ListFilm } from "./movieRecord.ts";
import { itunesFetch, movieMemo, omdbFetch } from "./movieWindow.ts";
import { lookUpRegistry } from "./registryLookup.ts";

export type ListView =
  | { readonly kind: "franchise"; readonly franchise: Franchise }
  | { readonly kind: "person"; readonly person: FilmMaker }
  | { readonly kind: "genre"; readonly genre: Genre };

export type MovieView =
  | ({ readonly label: string } & ListView)
  | {
      readonly kind: "film";
      readonly label: string;
      readonly found: FoundMovie;
    };

export interface MovieCardState {
  readonly history: readonly MovieView[];
  readonly loading: boolean;
}

const filmView = (found: FoundMovie): MovieView => ({
  kind: "film",
  label: found.label,
  found,
});

function firstView(prompt: string): MovieView | undefined {
  const registry = lookUpRegistry(prompt);
  if (
    registry.kind === "franchise" ||
    registry.kind === "person" ||
    registry.kind === "genre"
  )
    return registry;
  const known = movieMemo.known(prompt);
  return known ? filmView(known) : undefined;
}

const look = (text: string) =>
  movieMemo.resolve(text, (attempt) =>
    lookUpMovie(text, { omdb: omdbFetch, itunes: itunesFetch, attempt }),
  );

export function useMovieCard(prompt: string) {
  const [state, setState] = useState<MovieCardState>(() => {
    const view = firstView(prompt);
    return { history: view ? [view] : [], loading: view === undefined };
  });
  const ticket = useRef(0);

  const run = useCallback(
    (
      text: string,
      place: (
        found: FoundMovie,
      ) => (h: readonly MovieView[]) => readonly MovieView[],
    ) => {
      const mine = ++ticket.current;
      setState((s) => ({ ...s, loading: true }));
      void look(text).then((found) => {
        if (mine !== ticket.current) return;
        setState((s) => ({ history: place(found)(s.history), loading: false }));
      });
    },
    [],
  );

  const start = useCallback(() => {
    const view = firstView(prompt);
    if (view) {
      ++ticket.current;
      setState({ history: [view], loading: false });
      return;
    }
    run(prompt, (found) => () => [filmView(found)]);
  }, [prompt, run]);

  useEffect(() => {
    if (state.history.length === 0) start();
    return () => {
      ticket.current++;
    };
    // The card starts afresh for each prompt: the caller keys it by prompt.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const chooseFromList = useCallback(
    (film: ListFilm) =>
      run(film.title, (found) => (history) => [...history, filmView(found)]),
    [run],
  );
  const chooseSimilar = useCallback(
    (title: string) => run(title, (found) => () => [filmView(found)]),
    [run],
  );
  const back = useCallback(() => {
    if (state.history.length >= 2) {
      ++ticket.current;
      setState((s) => ({ history: s.history.slice(0, -1), loading: false }));
      return;
    }
    setState({ history: [], loading: true });
    start();
  }, [state.history.length, start]);

  return { state, chooseFromList, chooseSimilar, back };
}
