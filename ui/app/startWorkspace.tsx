/** Starts the application: the account session, the feature wiring and the shell. */
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { pageAccount } from "../account/index.ts";
import { App } from "./App.tsx";
import { ErrorScreen } from "./ErrorScreen.tsx";
import { wireFeatures } from "./featureWiring.ts";
import { pageServices } from "./pageServices.ts";

export function startWorkspace(container: HTMLElement): void {
  wireFeatures();
  createRoot(container).render(
    <StrictMode>
      <ErrorScreen>
        <App account={pageAccount()} services={pageServices()} />
      </ErrorScreen>
    </StrictMode>,
  );
}
