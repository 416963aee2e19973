/**
 * Which of the three settings the UI runs in: the desktop host (found by the
 * bridge object it injects), the mobile shell (found through its small
 * bridge, absent from builds without the shell), or an ordinary browser.
 */

/** The bridge object the desktop host injects into its own pages. */
export interface DesktopBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen?(
    event: string,
    handler: (payload: unknown) => void,
  ): Promise<() => void> | (() => void);
  readonly apiOrigin?: string;
}

/** What the UI relies on from the mobile shell's bridge. */
export interface MobileShellBridge {
  isNativePlatform(): boolean;
  getPlatform(): string;
}

export interface PlatformWindow {
  readonly glimmetDesktop?: unknown;
  readonly Capacitor?: unknown;
  readonly top?: unknown;
  readonly self?: unknown;
  readonly navigator?: { readonly userAgent?: string };
}

export type PlatformKind = "desktop" | "mobile" | "browser";

function hasFunction(value: unknown, name: string): boolean {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as Record<string, unknown>)[name] === "function"
  );
}

export function desktopBridge(
  win: PlatformWindow | undefined = globalThis as PlatformWindow,
): DesktopBridge | undefined {
  const bridge = win?.glimmetDesktop;
  return hasFunction(bridge, "invoke") ? (bridge as DesktopBridge) : undefined;
}

export function mobileShellBridge(
  win: PlatformWindow | undefined = globalThis as PlatformWindow,
): MobileShellBridge | undefined {
  const shell = win?.Capacitor;
  return hasFunction(shell, "isNativePlatform") &&
    hasFunction(shell, "getPlatform")
    ? (shell as MobileShellBridge)
    : undefined;
}

export function isDesktopHost(
  win: PlatformWindow | undefined = globalThis as PlatformWindow,
): boolean {
  return win !== undefined && desktopBridge(win) !== undefined;
}

export function isMobileShell(
  win: PlatformWindow | undefined = globalThis as PlatformWindow,
): boolean {
  try {
    return mobileShellBridge(win)?.isNativePlatform() === true;
  } catch {
    return false;
  }
}

export function detectPlatform(
  win: PlatformWindow | undefined = globalThis as PlatformWindow,
): PlatformKind {
  if (isDesktopHost(win)) return "desktop";
  if (isMobileShell(win)) return "mobile";
  return "browser";
}

const HANDHELD_AGENT =
  /Android|webOS|iPhone|iPad|iPod|BlackBerry|IEMobile|Opera Mini/i;

/** Starts true inside a frame or on a handheld browser. */
export function initialShowRedirectButton(win: PlatformWindow): boolean {
  let framed: boolean;
  try {
    framed = win.top !== win.self;
  } catch {
    framed = true; // a cross-origin parent refuses access: we are framed
  }
  return framed || HANDHELD_AGENT.test(win.navigator?.userAgent ?? "");
}

export const RELEASE_VERSION = "1.1.6";

export function releaseName(
  kind: PlatformKind,
  desktopVersion?: string | null,
): string {
  switch (kind) {
    case "desktop":
      return desktopVersion
        ? `Vey'Wisp(Pane'Wisp) ${desktopVersion}`
        : "Vey'Wisp(Pane'Wisp)";
    case "mobile":
      return `Vey'Wisp(Satchel'Wisp) ${RELEASE_VERSION}`;
    case "browser":
      return `Vey'Wisp(Drift'Wisp) ${RELEASE_VERSION}`;
  }
}

export interface AppPaths {
  /** Where a signed-in user is sent. */
  readonly app: string;
  /** Where a deleted account is sent. */
  readonly signIn: string;
}

export function appPaths(kind: PlatformKind): AppPaths {
  return kind === "browser"
    ? { app: "/app", signIn: "/auth" }
    : { app: "/app.html", signIn: "/app.html" };
}

/** Asks the desktop host for its version; undefined (and a log line) on failure. */
export async function requestDesktopVersion(
  bridge: DesktopBridge,
  log: (message: string, error: unknown) => void = (m, e) => console.warn(m, e),
): Promise<string | undefined> {
  try {
    const answer = await bridge.invoke("app_version");
    const version =
      typeof answer === "string"
        ? answer
        : typeof answer === "object" &&
            answer !== null &&
            typeof (answer as { version?: unknown }).version === "string"
          ? (answer as { version: string }).version
          : "";
    if (version.trim() === "") throw new Error("the host answered no version");
    return version.trim();
  } catch (error) {
    log("Failed to read the desktop application version:", error);
    return undefined;
  }
}
