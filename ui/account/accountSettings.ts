/**
 * Sign-in settings fixed at build time (VITE_ variables), next to the
 * deployment settings of the foundation: the desktop OAuth client and the
 * web Play Games OAuth client with its scope.
 */
const env = import.meta.env as Readonly<Record<string, unknown>>;
const text = (name: string, fallback = ""): string => {
  const value = env[`VITE_${name}`];
  return typeof value === "string" && value.trim() !== ""
    ? value.trim()
    : fallback;
};

export interface AccountSettings {
  readonly desktopGoogleClientId: string;
  readonly playGamesClientId: string;
  readonly playGamesScope: string;
}

export const accountSettings: AccountSettings = {
  desktopGoogleClientId: text("GOOGLE_DESKTOP_CLIENT_ID"),
  playGamesClientId: text("PLAY_GAMES_CLIENT_ID"),
  playGamesScope: text(
    "PLAY_GAMES_SCOPE",
    "https://www.googleapis.com/auth/games_lite",
  ),
};
