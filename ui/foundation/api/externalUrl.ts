/** Opening outside addresses: the system's default application on the desktop, a new tab elsewhere. */
import type { DesktopBridge } from "../platform/platform.ts";

export interface OpenerWindow {
  open(url: string, target: string, features: string): unknown;
}

export interface ExternalUrlDeps {
  readonly desktop: DesktopBridge | undefined;
  readonly win: OpenerWindow;
  readonly logError?: (
    message: string,
    detail: Record<string, unknown>,
  ) => void;
}

export async function openExternalUrlWith(
  url: string,
  deps: ExternalUrlDeps,
): Promise<void> {
  if (!deps.desktop) {
    deps.win.open(url, "_blank", "noopener,noreferrer");
    return;
  }
  try {
    await deps.desktop.invoke("open_url", { url });
  } catch (error) {
    const detail =
      error instanceof Error
        ? { url, message: error.message, stack: error.stack }
        : {
            url,
            message: String((error as { message?: unknown })?.message ?? error),
          };
    (deps.logError ?? ((m, d) => console.error(m, d)))(
      "Failed to open external URL with the desktop host:",
      detail,
    );
    throw error;
  }
}

const OUTSIDE_ADDRESS = /^(https?:|mailto:)/i;

export interface LinkClick {
  readonly defaultPrevented: boolean;
  readonly button: number;
  readonly target: EventTarget | null;
  preventDefault(): void;
}

/**
 * On the desktop host, a primary click on a link to an http(s) or mailto
 * address opens it outside the window. Returns the address it took over,
 * or undefined when the click keeps its own behaviour.
 */
export function interceptOutsideLink(event: LinkClick): string | undefined {
  if (event.defaultPrevented || event.button !== 0) return undefined;
  const start = event.target as {
    closest?: (selector: string) => Element | null;
  } | null;
  const link =
    typeof start?.closest === "function" ? start.closest("a[href]") : null;
  const href = link?.getAttribute("href") ?? "";
  if (!OUTSIDE_ADDRESS.test(href)) return undefined;
  event.preventDefault();
  return href;
}
