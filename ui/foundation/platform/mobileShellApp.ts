/**
 * The mobile shell's application plugin (`App` on its bridge object): the
 * hardware or gesture back button, and ending the application. Builds
 * without the shell have neither.
 */
import { isMobileShell, type PlatformWindow } from "./platform.ts";

type Removable = { remove(): unknown };

interface AppPlugin {
  addListener(
    event: "backButton",
    handler: () => void,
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
  let stopped = false;
  let listener: Removable | undefined;
  void Promise.resolve(app.addListener("backButton", handler)).then(
    (registered) => {
      if (stopped) void registered.remove();
      else listener = registered;
    },
  );
  return () => {
    stopped = true;
    void listener?.remove();
  };
}
