/**
 * The mobile shell's sign-in operations: native Google sign-in and Play
 * Games sign-in. The shell registers them as the plugin `GlimmetAccount` on
 * its bridge object; a build without the shell has neither.
 */
import type { PlatformWindow } from "../foundation/platform/platform.ts";

export interface NativeGoogleCredential {
  readonly idToken?: string | null;
  readonly accessToken?: string | null;
}

export interface PlayGamesShellResult {
  readonly success?: boolean;
  readonly authenticated?: boolean;
  readonly serverAuthCode?: string | null;
  readonly cancelled?: boolean;
  readonly inProgress?: boolean;
  readonly errorCode?: string | number | null;
  readonly error?: string | null;
}

export interface MobileShellAccount {
  /** Native Google sign-in; `scopes` are extra scopes (none are asked). */
  googleSignIn(options: { scopes: string[] }): Promise<NativeGoogleCredential>;
  playGamesSignIn(): Promise<PlayGamesShellResult>;
}

type ShellWindow = PlatformWindow & {
  readonly Capacitor?: { readonly Plugins?: Record<string, unknown> };
};

export function mobileShellAccount(
  win: ShellWindow | undefined = globalThis as ShellWindow,
): MobileShellAccount | undefined {
  const plugin = win?.Capacitor?.Plugins?.["GlimmetAccount"] as
    Partial<MobileShellAccount> | undefined;
  return typeof plugin?.googleSignIn === "function" &&
    typeof plugin.playGamesSignIn === "function"
    ? (plugin as MobileShellAccount)
    : undefined;
}
