/** The page's platform facts and the bound helpers every feature uses. */
import {
  getApiUrlWith,
  authorizedApiFetchWith,
  type IdentityTokenSource,
} from "../api/apiUrl.ts";
import { openExternalUrlWith } from "../api/externalUrl.ts";
import {
  deploymentSettings,
  hostedApiOrigin as resolveHosted,
  publicWebOrigin as resolvePublic,
} from "../settings/deployment.ts";
import {
  desktopBridge,
  detectPlatform,
  mobileShellBridge,
  type PlatformKind,
} from "./platform.ts";

const bridge = desktopBridge();
const page = {
  origin: globalThis.location?.origin ?? "null",
  desktopApiOrigin: bridge?.apiOrigin,
};

/** Decided once, when the application first renders. */
export const platform: PlatformKind = detectPlatform();
export const hostedApiOrigin: string = resolveHosted(deploymentSettings, page);
export const publicWebOrigin: string = resolvePublic(deploymentSettings, page);

export function getApiUrl(path: string): string {
  // The desktop test is repeated on every call, as the bridge may arrive late.
  const kind: PlatformKind = desktopBridge() ? "desktop" : platform;
  const shell = mobileShellBridge();
  return getApiUrlWith(path, {
    platform: kind,
    ...(shell ? { nativePlatform: shell.getPlatform() } : {}),
    hostedApiOrigin,
    appUrl: deploymentSettings.appUrl,
    pageOrigin: page.origin,
  });
}

export function openExternalUrl(url: string): Promise<void> {
  return openExternalUrlWith(url, { desktop: desktopBridge(), win: window });
}

export function authorizedApiFetch(
  identity: IdentityTokenSource,
  path: string,
  options: RequestInit = {},
): Promise<Response> {
  return authorizedApiFetchWith(path, options, { identity, apiUrl: getApiUrl });
}
