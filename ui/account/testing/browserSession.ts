import type { CloudClient } from "../../foundation/cloud/index.ts";
import { startAccountSession, type AccountSession } from "../accountSession.ts";

/** An account session as a plain browser tab at `startPath` starts it. */
export function browserAccountSession(
  client: CloudClient,
  startPath = "/app",
): AccountSession {
  return startAccountSession({
    client,
    platform: () => "browser",
    desktopBridge: () => undefined,
    shell: () => undefined,
    settings: {
      desktopGoogleClientId: "",
      playGamesClientId: "",
      playGamesScope: "games",
    },
    origin: "http://127.0.0.1",
    showRedirectButton: false,
    startPath,
  });
}
