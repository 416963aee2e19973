/** The page's one account session over the page's cloud client. */
import { cloud } from "../foundation/cloud/index.ts";
import {
  desktopBridge,
  detectPlatform,
  initialShowRedirectButton,
  type PlatformWindow,
} from "../foundation/platform/platform.ts";
import { networkState } from "../foundation/platform/networkState.ts";
import { deploymentSettings } from "../foundation/settings/deployment.ts";
import { accountSettings } from "./accountSettings.ts";
import { isAdministrator } from "./administrator.ts";
import { startApiSync } from "./apiSync.ts";
import { startAccountSession, type AccountSession } from "./accountSession.ts";
import { mobileShellAccount } from "./mobileShellAccount.ts";

let session: AccountSession | null = null;

export function pageAccount(): AccountSession {
  if (session) return session;
  session = startAccountSession({
    client: cloud(),
    platform: () => detectPlatform(),
    desktopBridge: () => desktopBridge(),
    shell: () => mobileShellAccount(),
    settings: accountSettings,
    origin: window.location.origin,
    showRedirectButton: initialShowRedirectButton(
      window as unknown as PlatformWindow,
    ),
    startPath: window.location.pathname,
  });
  startApiSync({
    store: session.store,
    network: networkState(),
    db: cloud().db,
    platform: detectPlatform(),
    origin: window.location.origin,
    hostingSuffix: deploymentSettings.cloud.hostingDomainSuffix,
    mayPublish: isAdministrator,
  });
  return session;
}
