/**
 * Opening addresses that came from an outside service or a registry: only
 * http(s) addresses are opened. A bare host name ("www.arsenal.com", as
 * TheSportsDB stores its links) is opened as https; an address that already
 * has a scheme keeps it, and any scheme but http(s) is refused.
 */
import {
  localText,
  notices,
  type NoticeText,
} from "../../foundation/notices/notices.ts";
import { openExternalUrl } from "../../foundation/platform/runtime.ts";

const SCHEME = /^[a-z][a-z0-9+.-]*:(?!\d)/i;
// "www.example.com/path": a host name with a dot, then an optional port and path.
const BARE_HOST =
  /^(?:\/\/)?[\p{L}\p{N}-]+(?:\.[\p{L}\p{N}-]+)+(?::\d+)?(?:[/?#]|$)/u;

/** The address to open, or null when it is empty or not a web address. */
export function webAddress(text: string | null | undefined): string | null {
  const trimmed = (text ?? "").trim();
  if (trimmed === "" || /\s/.test(trimmed)) return null;
  if (!SCHEME.test(trimmed) && !BARE_HOST.test(trimmed)) return null;
  const candidate = SCHEME.test(trimmed)
    ? trimmed
    : `https://${trimmed.replace(/^\/+/, "")}`;
  try {
    const url = new URL(candidate);
    if (url.protocol !== "http:" && url.protocol !== "https:") return null;
    return url.hostname === "" ? null : url.href;
  } catch {
    return null;
  }
}

export interface LinkNotices {
  /** Shown once the address was handed to the browser or the host. */
  readonly success?: NoticeText;
  readonly failure: NoticeText;
}

export interface OpenDeps {
  readonly open?: (url: string) => Promise<void>;
  readonly notify?: (kind: "success" | "error", text: NoticeText) => void;
}

/** Opens a web address with the card's notices; false when it could not. */
export async function openWebAddress(
  address: string | null | undefined,
  texts: LinkNotices,
  deps: OpenDeps = {},
): Promise<boolean> {
  const open = deps.open ?? openExternalUrl;
  const notify =
    deps.notify ??
    ((kind, text) =>
      void notices.show({ kind, ...localText(text.key, text.values) }));
  const url = webAddress(address);
  if (url === null) {
    notify("error", texts.failure);
    return false;
  }
  try {
    await open(url);
    if (texts.success) notify("success", texts.success);
    return true;
  } catch (error) {
    console.error("Failed to open an outside address:", error);
    notify("error", texts.failure);
    return false;
  }
}
