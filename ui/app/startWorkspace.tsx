/** Starts the application: the account session, the feature wiring and the shell. */
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { pageAccount, probeCloudConnection } from "../account/index.ts";
import { cloud } from "../foundation/cloud/index.ts";
import { App } from "./App.tsx";
import { ErrorScreen } from "./ErrorScreen.tsx";
import { wireFeatures } from "./featureWiring.ts";
import { pageServices } from "./pageServices.ts";

export function startWorkspace(container: HTMLElement): void {
  // A first look at the cloud before anything renders; the account session
  // probes again once the sign-in state is known and sets the flag then.
  void probeCloudConnection(cloud().db);
  wireFeatures();
  createRoot(container).render(
    <StrictMode>
      <ErrorScreen>
        <App account={pageAccount()} services={pageServices()} />
      </ErrorScreen>
    </StrictMode>,
  );
}
