/**
 * Where the media cards send people: the film and music sites opened from
 * the cards, fixed at build time through VITE_ variables. The service
 * addresses (TheSportsDB, iTunes Search, the news feed) are deployment
 * settings beside the other outside services.
 */

export interface MediaSites {
  readonly youtube: string;
  readonly imdb: string;
  readonly tmdb: string;
  readonly rottenTomatoes: string;
  readonly spotify: string;
  readonly appleMusic: string;
  readonly youtubeMusic: string;
}

type Env = Readonly<Record<string, string | boolean | undefined>>;

export function readMediaSites(env: Env): MediaSites {
  const origin = (name: string, fallback: string) => {
    const value = env[`VITE_${name}`];
    return (
      typeof value === "string" && value.trim() !== "" ? value.trim() : fallback
    ).replace(/\/+$/, "");
  };
  return {
    youtube: origin("YOUTUBE_URL", "https://www.youtube.com"),
    imdb: origin("IMDB_URL", "https://www.imdb.com"),
    tmdb: origin("TMDB_URL", "https://www.themoviedb.org"),
    rottenTomatoes: origin(
      "ROTTEN_TOMATOES_URL",
      "https://www.rottentomatoes.com",
    ),
    spotify: origin("SPOTIFY_URL", "https://open.spotify.com"),
    appleMusic: origin("APPLE_MUSIC_URL", "https://music.apple.com"),
    youtubeMusic: origin("YOUTUBE_MUSIC_URL", "https://music.youtube.com"),
  };
}

export const mediaSites: MediaSites = readMediaSites(import.meta.env);

const q = encodeURIComponent;

/** Search pages of the film and music sites for a text. */
export const siteSearch = {
  youtube: (text: string, sites = mediaSites) =>
    `${sites.youtube}/results?search_query=${q(text)}`,
  imdb: (text: string, sites = mediaSites) =>
    `${sites.imdb}/find/?q=${q(text)}`,
  imdbTitle: (id: string, sites = mediaSites) =>
    `${sites.imdb}/title/${q(id)}/`,
  tmdb: (text: string, sites = mediaSites) =>
    `${sites.tmdb}/search?query=${q(text)}`,
  rottenTomatoes: (text: string, sites = mediaSites) =>
    `${sites.rottenTomatoes}/search?search=${q(text)}`,
  spotify: (text: string, sites = mediaSites) =>
    `${sites.spotify}/search/${q(text)}`,
  appleMusic: (text: string, sites = mediaSites) =>
    `${sites.appleMusic}/search?term=${q(text)}`,
  youtubeMusic: (text: string, sites = mediaSites) =>
    `${sites.youtubeMusic}/search?q=${q(text)}`,
};
