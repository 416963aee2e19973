/**
 * Desktop self-updates as the UI drives them: checking the release service
 * through the host (one pending check shared by every caller, the found
 * release held by its handle), and downloading and installing that release
 * with progress, then restarting. Outside the desktop host there is nothing
 * to update.
 */
import { desktopBridge, type DesktopBridge } from "../platform/platform";

/** The host's bridge commands for updates. */
export const updateCommands = {
  check: "update_check",
  downloadAndInstall: "update_download_and_install",
  release: "update_release",
  restart: "app_restart",
} as const;

export const UPDATE_CHECK_TIMEOUT_MS = 15000;

export const updateMessages = {
  notDesktop:
    "Desktop updates are only available in The Glimmet Den Windows app.",
  noRelease: "Check for an update before starting the installation.",
  notConfigured: "The desktop updater is not configured for this build yet.",
  unreachable:
    "Unable to contact the Glimmet Den update service. Please try again later.",
} as const;

export interface DesktopUpdateInfo {
  currentVersion: string;
  version: string;
  releaseNotes: string | null;
  releaseDate: string | null;
}

export interface UpdateProgress {
  downloadedBytes: number;
  /** Null while the size is unknown (the server announced none). */
  totalBytes: number | null;
  /** 0–100, or null while the size is unknown. */
  percent: number | null;
}

/** What the host answers to a check that found a newer release. */
interface ReleaseRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

/** What the host sends on the progress channel during a download. */
type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface DesktopUpdater {
  checkForUpdate(): Promise<DesktopUpdateInfo | null>;
  installUpdate(onProgress: (progress: UpdateProgress) => void): Promise<void>;
}

const notConfiguredPattern =
  /pubkey|public key|endpoint|not configured|configuration/i;

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (
    typeof error === "object" &&
    error !== null &&
    typeof (error as { message?: unknown }).message === "string"
  )
    return (error as { message: string }).message;
  return String(error);
}

/** One of the two messages the user sees for a failed update command. */
export function mapUpdateError(error: unknown): Error {
  const message = notConfiguredPattern.test(failureText(error))
    ? updateMessages.notConfigured
    : updateMessages.unreachable;
  return new Error(message, { cause: error });
}

function isReleaseRecord(value: unknown): value is ReleaseRecord {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.rid === "number" &&
    typeof record.version === "string" &&
    typeof record.currentVersion === "string"
  );
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export function progressOf(
  downloadedBytes: number,
  totalBytes: number | null,
): UpdateProgress {
  const percent =
    totalBytes !== null && totalBytes !== 0
      ? Math.min(100, Math.round((downloadedBytes / totalBytes) * 100))
      : null;
  return { downloadedBytes, totalBytes, percent };
}

export function createDesktopUpdater(
  getBridge: () => DesktopBridge | undefined = () => desktopBridge(),
): DesktopUpdater {
  let heldRid: number | null = null;
  let pendingCheck: Promise<DesktopUpdateInfo | null> | null = null;

  async function release(bridge: DesktopBridge, rid: number): Promise<void> {
    try {
      await bridge.invoke(updateCommands.release, { rid });
    } catch {
      // The host forgets it with the program at the latest.
    }
  }

  async function runCheck(
    bridge: DesktopBridge,
  ): Promise<DesktopUpdateInfo | null> {
    let answer: unknown;
    try {
      answer = await bridge.invoke(updateCommands.check, {
        timeout: UPDATE_CHECK_TIMEOUT_MS,
      });
    } catch (error) {
      throw mapUpdateError(error);
    }
    if (!isReleaseRecord(answer)) {
      if (heldRid !== null) {
        const previous = heldRid;
        heldRid = null;
        await release(bridge, previous);
      }
      return null;
    }
    if (heldRid !== null && heldRid !== answer.rid) {
      const previous = heldRid;
      heldRid = null;
      await release(bridge, previous);
    }
    heldRid = answer.rid;
    return {
      currentVersion: answer.currentVersion,
      version: answer.version,
      releaseNotes: textOrNull(answer.body),
      releaseDate: textOrNull(answer.date),
    };
  }

  function checkForUpdate(): Promise<DesktopUpdateInfo | null> {
    const bridge = getBridge();
    if (!bridge) return Promise.resolve(null);
    if (pendingCheck) return pendingCheck;
    const check = runCheck(bridge).finally(() => {
      if (pendingCheck === check) pendingCheck = null;
    });
    pendingCheck = check;
    return check;
  }

  async function installUpdate(
    onProgress: (progress: UpdateProgress) => void,
  ): Promise<void> {
    const bridge = getBridge();
    if (!bridge) throw new Error(updateMessages.notDesktop);
    if (heldRid === null) throw new Error(updateMessages.noRelease);

    let downloaded = 0;
    let total: number | null = null;
    const onEvent = (message: DownloadEvent): void => {
      switch (message.event) {
        case "Started":
          total = message.data.contentLength ?? null;
          downloaded = 0;
          break;
        case "Progress":
          downloaded += message.data.chunkLength;
          break;
        case "Finished":
          break;
        default:
          return;
      }
      onProgress(progressOf(downloaded, total));
    };
    try {
      await bridge.invoke(updateCommands.downloadAndInstall, {
        rid: heldRid,
        onEvent,
      });
      await bridge.invoke(updateCommands.restart);
    } catch (error) {
      throw mapUpdateError(error);
    }
  }

  return { checkForUpdate, installUpdate };
}

const updater = createDesktopUpdater();

/** Checks for a newer desktop release (none outside the desktop host). */
export function checkForUpdate(): Promise<DesktopUpdateInfo | null> {
  return updater.checkForUpdate();
}

/** Downloads and installs the release the last check found, then restarts. */
export function installUpdate(
  onProgress: (progress: UpdateProgress) => void,
): Promise<void> {
  return updater.installUpdate(onProgress);
}
