/**
 * The address of the API service for a path, and the request function every
 * authenticated `/api` call goes through.
 */
import { overrideProblem } from "./apiOverride.ts";
import { LOCAL_KEYS } from "../storage/localKeys.ts";
import { pageStorage, type StorageLike } from "../storage/safeStorage.ts";
import type { PlatformKind } from "../platform/platform.ts";

export interface ApiUrlContext {
  readonly platform: PlatformKind;
  /** On the mobile shell, its native platform name (e.g. "android"). */
  readonly nativePlatform?: string;
  readonly hostedApiOrigin: string;
  /** The build environment's application URL ("" when none). */
  readonly appUrl: string;
  /** The page's own origin: an override naming it is always taken. */
  readonly pageOrigin?: string;
  readonly storage?: () => StorageLike | undefined;
  readonly log?: (block: string) => void;
  readonly warn?: (message: string, error: unknown) => void;
}

export const BRANCH_CUSTOM = "Custom API URL (localStorage)";
export const BRANCH_DESKTOP = "Desktop Production Backend";
export const BRANCH_BROWSER = "Non-Native (Browser) Relative";
export const mobileBranch = (nativePlatform: string): string =>
  `Native Mobile Shell (${nativePlatform})`;

const withoutOneTrailingSlash = (text: string): string =>
  text.endsWith("/") ? text.slice(0, -1) : text;

export interface ApiUrlDecision {
  readonly url: string;
  readonly branch: string;
}

/** Pure branch choice; getApiUrl adds storage reading and the log block. */
export function decideApiUrl(
  path: string,
  custom: string | null,
  resolved: string | null,
  context: Pick<
    ApiUrlContext,
    "platform" | "nativePlatform" | "hostedApiOrigin" | "appUrl" | "pageOrigin"
  >,
): ApiUrlDecision {
  // An override the token may not travel to (plain http elsewhere) is
  // passed over as if it were not there.
  if (
    custom &&
    /^https?:\/\//.test(custom) &&
    overrideProblem(custom, context.pageOrigin) === null
  ) {
    return {
      url: withoutOneTrailingSlash(custom) + path,
      branch: BRANCH_CUSTOM,
    };
  }
  if (context.platform === "mobile") {
    const base = resolved || context.appUrl || context.hostedApiOrigin;
    return {
      url: withoutOneTrailingSlash(base) + path,
      branch: mobileBranch(context.nativePlatform ?? "android"),
    };
  }
  if (context.platform === "desktop") {
    return { url: context.hostedApiOrigin + path, branch: BRANCH_DESKTOP };
  }
  return { url: path, branch: BRANCH_BROWSER };
}

export function getApiUrlWith(path: string, context: ApiUrlContext): string {
  let custom: string | null = null;
  let resolved: string | null = null;
  try {
    const storage = (context.storage ?? pageStorage)();
    if (!storage) throw new Error("local storage is unavailable");
    custom = storage.getItem(LOCAL_KEYS.customApiUrl.name);
    resolved = storage.getItem(LOCAL_KEYS.resolvedApiUrl.name);
  } catch (error) {
    (context.warn ?? ((m, e) => console.warn(m, e)))(
      "Could not read custom API URL from localStorage:",
      error,
    );
    custom = null;
    resolved = null;
  }
  const decision = decideApiUrl(path, custom, resolved, context);
  (context.log ?? ((block) => console.log(block)))(
    [
      "[API_HELPER_LOG]",
      `Custom API URL (localStorage): ${custom ?? "null"}`,
      `Resolved API URL (localStorage): ${resolved ?? "null"}`,
      `Build application URL: ${context.appUrl}`,
      `Which branch of the code is selected: ${decision.branch}`,
      `The exact final URL returned by getApiUrl(): ${decision.url}`,
    ].join("\n"),
  );
  return decision.url;
}

/** What authorizedApiFetch needs from the account service: the signed-in user's token. */
export interface IdentityTokenSource {
  currentUser(): { getIdToken(): Promise<string> } | null;
}

export const SIGNED_OUT_MESSAGE =
  "You must be signed in to use this Glimmet Den service.";

export type Fetch = (input: string, init?: RequestInit) => Promise<Response>;

/**
 * Sends the request with the current identity token as bearer. No parsing,
 * time-out or retry: callers read the status and body themselves.
 */
export async function authorizedApiFetchWith(
  path: string,
  options: RequestInit,
  deps: {
    identity: IdentityTokenSource;
    apiUrl: (path: string) => string;
    fetch?: Fetch;
  },
): Promise<Response> {
  const user = deps.identity.currentUser();
  if (!user) {
    throw new Error(SIGNED_OUT_MESSAGE);
  }
  const token = await user.getIdToken();
  const headers = new Headers(options.headers);
  headers.set("Authorization", `Bearer ${token}`);
  const send = deps.fetch ?? ((input, init) => fetch(input, init));
  return send(deps.apiUrl(path), { ...options, headers });
}

/** Initial value of the override: the stored one, else the hosted API origin. */
export function initialCustomApiUrl(
  stored: string | null,
  hostedOrigin: string,
): string {
  return stored && stored !== "" ? stored : hostedOrigin;
}
