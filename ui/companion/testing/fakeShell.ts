/**
 * A stand-in for the mobile shell's bridge object as it appears on the page:
 * the native-platform flag, an in-memory preference store and the widget's
 * refresh, recording what the UI did with them.
 */
export function fakeShellWindow(options: { native?: boolean } = {}) {
  const prefs = new Map<string, string>();
  const calls: string[] = [];
  const win = {
    Capacitor: {
      isNativePlatform: () => options.native ?? true,
      getPlatform: () => "android",
      Plugins: {
        Preferences: {
          get: async ({ key }: { key: string }) => ({
            value: prefs.get(key) ?? null,
          }),
          set: async ({ key, value }: { key: string; value: string }) => {
            calls.push(`set ${key}`);
            prefs.set(key, value);
          },
        },
        GlimmetWidget: {
          refresh: async () => void calls.push("refresh"),
        },
      },
    },
  };
  return { win, prefs, calls };
}
