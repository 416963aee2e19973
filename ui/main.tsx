import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { pageAccount } from "./account/index.ts";
import { App } from "./app/App.tsx";
import { ErrorScreen } from "./app/ErrorScreen.tsx";
import { wireFeatures } from "./app/featureWiring.ts";
import { installBundleRejectionFilter } from "./foundation/boot/bundleRejectionFilter.ts";
import { installGlobalErrorReporting } from "./foundation/startup/globalErrors.ts";
import { relayPopupIfNeeded } from "./foundation/startup/popupRelay.ts";

// The entry page already installed the narrow filter; this is the wider one.
installBundleRejectionFilter(window);

if (!relayPopupIfNeeded(window)) {
  const container = document.getElementById("root");
  if (!container) {
    throw new Error("entry page has no #root element");
  }
  installGlobalErrorReporting(window);
  wireFeatures();
  createRoot(container).render(
    <StrictMode>
      <ErrorScreen>
        <App account={pageAccount()} />
      </ErrorScreen>
    </StrictMode>,
  );
}
