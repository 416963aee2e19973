/**
 * The mobile shell's application plugin (`App` on its bridge object): the
 * hardware or gesture back button, the app going to the background and
 * back, and ending the application. Builds
 * without the shell have neither.
 */
import { isMobileShell, type PlatformWindow } from "./platform.ts";

type Removable = { remove(): unknown };

interface AppPlugin {
  addListener(
    event: "backButton",
    handler: () => void,
  ): Promise<Removable> | Removable;
  addListener(
    event: "appStateChange",
    handler: (state: { isActive: boolean }) => void,
  ): Promise<Removable> | Removable;
  exitApp(): Promise<void> | void;
}

type ShellWindow = PlatformWindow & {
  readonly Capacitor?: { readonly Plugins?: Record<string, unknown> };
};

export function mobileShellApp(
  win: ShellWindow | undefined = globalThis as ShellWindow,
): AppPlugin | undefined {
  if (!isMobileShell(win)) return undefined;
  const plugin = win?.Capacitor?.Plugins?.["App"] as
    Partial<AppPlugin> | undefined;
  return typeof plugin?.addListener === "function" &&
    typeof plugin.exitApp === "function"
    ? (plugin as AppPlugin)
    : undefined;
}

/** Hears the shell's back button until the returned function is called. */
export function onShellBackButton(
  app: AppPlugin,
  handler: () => void,
): () => void {
  return listenUntilStopped(app.addListener("backButton", handler));
}

/** Hears the app going to the background (false) and back (true). */
export function onShellAppState(
  app: AppPlugin,
  handler: (active: boolean) => void,
): () => void {
  return listenUntilStopped(
    app.addListener("appStateChange", (state) => handler(state.isActive)),
  );
}

/** A listener the shell may register late: stopping first still removes it. */
function listenUntilStopped(
  registering: Promise<Removable> | Removable,
): () => void {
  let stopped = false;
  let listener: Removable | undefined;
  void Promise.resolve(registering).then((registered) => {
    if (stopped) void registered.remove();
    else listener = registered;
  });
  return () => {
    stopped = true;
    void listener?.remove();
  };
}
