/** The page's one account session over the page's cloud client. */
import { cloud } from "../foundation/cloud/index.ts";
import {
  desktopBridge,
  detectPlatform,
  initialShowRedirectButton,
  type PlatformWindow,
} from "../foundation/platform/platform.ts";
import { accountSettings } from "./accountSettings.ts";
import { startAccountSession, type AccountSession } from "./accountSession.ts";
import { mobileShellAccount } from "./mobileShellAccount.ts";

let session: AccountSession | null = null;

export function pageAccount(): AccountSession {
  session ??= startAccountSession({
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
  return session;
}
