import { useEffect } from "react";
import type { UpdateFlow } from "./updateFlow.ts";
import { onDesktopHost, pageUpdateFlow } from "./pageUpdates.ts";
import { UpdateDialog } from "./UpdateDialog.tsx";

/**
 * The update flow's place on the page (desktop host only): it hears every
 * change of the sign-in state for the silent check, and shows the update
 * dialog over the workspace.
 */
export function DesktopUpdates({
  authLoading,
  inWorkspace,
  language,
  flow = pageUpdateFlow(),
}: {
  authLoading: boolean;
  inWorkspace: boolean;
  language: string;
  flow?: UpdateFlow;
}) {
  const desktop = onDesktopHost();
  useEffect(() => {
    if (desktop) flow.authLoadingChanged(authLoading);
  }, [desktop, flow, authLoading]);
  return desktop && inWorkspace ? (
    <UpdateDialog flow={flow} language={language} />
  ) : null;
}
