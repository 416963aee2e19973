/**
 * Deployment settings the UI reads, fixed at build time through VITE_
 * variables (ui/.env or the environment of `vite build`). Every one has a
 * default that works against the local server started by `make run`.
 */

export interface CloudSettings {
  /** Where the account and document service answers; empty = the API origin + "/cloud". */
  readonly origin: string;
  readonly projectId: string;
  readonly appId: string;
  readonly apiKey: string;
  readonly authDomain: string;
  readonly databaseId: string;
  readonly storageBucket: string;
  readonly messagingSenderId: string;
  readonly measurementId: string;
  /** Domain suffix of the cloud hosting platform (browser origins published by the API sync). */
  readonly hostingDomainSuffix: string;
}

export interface OutsideServices {
  readonly gsiClientUrl: string;
  /** Origins of the place services; the paths are fixed by each client. */
  readonly openMeteo: string;
  readonly openMeteoGeocoding: string;
  readonly nominatim: string;
  readonly overpass: string;
  readonly openStreetMap: string;
  readonly googleMaps: string;
  readonly sportsDb: string;
  readonly itunesSearch: string;
  readonly newsFeed: string;
}

export interface DeploymentSettings {
  /** Origin of the hosted API service; empty = decided at run time (see hostedApiOrigin). */
  readonly hostedApiOrigin: string;
  /** Origin of the public web site; empty = the page's own origin. */
  readonly publicWebOrigin: string;
  /** The build environment's application URL (middle fallback on the mobile shell). */
  readonly appUrl: string;
  readonly cloud: CloudSettings;
  readonly administratorEmails: readonly string[];
  /** The name of the service that keeps the accounts, as the screens name it. */
  readonly accountServiceName: string;
  readonly googleClientId: string;
  readonly googleCalendarClientId: string;
  readonly outside: OutsideServices;
}

export type Env = Readonly<Record<string, string | boolean | undefined>>;

/** Origin without trailing slashes; anything that is not an http(s) origin gives "". */
export function normaliseOrigin(text: string): string {
  const trimmed = text.trim().replace(/\/+$/, "");
  return /^https?:\/\/[^/\s]+$/i.test(trimmed) ? trimmed : "";
}

export function readDeploymentSettings(env: Env): DeploymentSettings {
  const text = (name: string, fallback = ""): string => {
    const value = env[`VITE_${name}`];
    return typeof value === "string" && value.trim() !== ""
      ? value.trim()
      : fallback;
  };
  return {
    hostedApiOrigin: normaliseOrigin(text("HOSTED_API_ORIGIN")),
    publicWebOrigin: normaliseOrigin(text("PUBLIC_WEB_ORIGIN")),
    appUrl: text("APP_URL"),
    cloud: {
      origin: normaliseOrigin(text("CLOUD_ORIGIN")),
      projectId: text("CLOUD_PROJECT_ID", "glimmet-den"),
      appId: text("CLOUD_APP_ID"),
      apiKey: text("CLOUD_API_KEY"),
      authDomain: text("CLOUD_AUTH_DOMAIN"),
      databaseId: text("CLOUD_DATABASE_ID", "glimmet-den"),
      storageBucket: text("CLOUD_STORAGE_BUCKET"),
      messagingSenderId: text("CLOUD_MESSAGING_SENDER_ID"),
      measurementId: "",
      hostingDomainSuffix: text("CLOUD_HOSTING_DOMAIN_SUFFIX", ".run.app"),
    },
    administratorEmails: text("ADMIN_EMAILS")
      .split(",")
      .map((email) => email.trim().toLowerCase())
      .filter((email) => email !== ""),
    accountServiceName: text("ACCOUNT_SERVICE_NAME", "The Glimmet Den Cloud"),
    googleClientId: text("GOOGLE_CLIENT_ID"),
    googleCalendarClientId: text("GOOGLE_CALENDAR_CLIENT_ID"),
    outside: {
      gsiClientUrl: text(
        "GSI_CLIENT_URL",
        "https://accounts.google.com/gsi/client",
      ),
      openMeteo: text("OPEN_METEO_URL", "https://api.open-meteo.com"),
      openMeteoGeocoding: text(
        "OPEN_METEO_GEOCODING_URL",
        "https://geocoding-api.open-meteo.com",
      ),
      nominatim: text("NOMINATIM_URL", "https://nominatim.openstreetmap.org"),
      overpass: text("OVERPASS_URL", "https://overpass-api.de"),
      openStreetMap: text("OPENSTREETMAP_URL", "https://www.openstreetmap.org"),
      googleMaps: text("GOOGLE_MAPS_URL", "https://www.google.com"),
      sportsDb: text(
        "SPORTSDB_URL",
        "https://www.thesportsdb.com/api/v1/json/3",
      ),
      itunesSearch: text(
        "ITUNES_SEARCH_URL",
        "https://itunes.apple.com/search",
      ),
      // A public feed answering a map of category → articles.
      newsFeed: text("NEWS_FEED_URL", "https://ok.surf/api/v1/cors/news-feed"),
    },
  };
}

export const deploymentSettings: DeploymentSettings = readDeploymentSettings(
  import.meta.env,
);

/** The page facts the run-time defaults depend on. */
export interface PageOrigin {
  /** location.origin ("null" or a custom scheme for non-web pages). */
  readonly origin: string;
  /** The API origin the desktop host announces on its bridge, when there is one. */
  readonly desktopApiOrigin?: string | undefined;
}

/** Where the local server listens by default (`make run`). */
export const LOCAL_SERVER_ORIGIN = "http://localhost:3000";

/**
 * The hosted API origin: the configured one; else the origin the desktop
 * host announces; else the page's own origin when it is a web origin (the
 * server serves the UI itself); else the local server.
 */
export function hostedApiOrigin(
  settings: DeploymentSettings,
  page: PageOrigin,
): string {
  return (
    settings.hostedApiOrigin ||
    normaliseOrigin(page.desktopApiOrigin ?? "") ||
    normaliseOrigin(page.origin) ||
    LOCAL_SERVER_ORIGIN
  );
}

/** The public web origin: the configured one, else the page's own web origin, else the API origin. */
export function publicWebOrigin(
  settings: DeploymentSettings,
  page: PageOrigin,
): string {
  return (
    settings.publicWebOrigin ||
    normaliseOrigin(page.origin) ||
    hostedApiOrigin(settings, page)
  );
}

export function isAdministrator(
  settings: DeploymentSettings,
  email: string | null | undefined,
): boolean {
  return (
    email != null &&
    settings.administratorEmails.includes(email.trim().toLowerCase())
  );
}
