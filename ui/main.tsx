import { installBundleRejectionFilter } from "./foundation/boot/bundleRejectionFilter.ts";
import { installGlobalErrorReporting } from "./foundation/startup/globalErrors.ts";
import { relayPopupIfNeeded } from "./foundation/startup/popupRelay.ts";
import { isResetPage } from "./account/reset/resetRoute.ts";
import { publicRoute } from "./sharing/public/publicRoute.ts";

// The entry page already installed the narrow filter; this is the wider one.
installBundleRejectionFilter(window);

if (!relayPopupIfNeeded(window)) {
  const container = document.getElementById("root");
  if (!container) {
    throw new Error("entry page has no #root element");
  }
  installGlobalErrorReporting(window);
  // The public pages and the password reset page load alone: a shared Box
  // or a reset link opens without the workspace.
  const path = window.location.pathname;
  const started = publicRoute(path)
    ? import("./sharing/public/publicEntry.tsx").then((m) =>
        m.startPublicPages(container),
      )
    : isResetPage(path)
      ? import("./account/reset/resetEntry.tsx").then((m) =>
          m.startResetPage(container),
        )
      : import("./app/startWorkspace.tsx").then((m) =>
          m.startWorkspace(container),
        );
  started.catch((error: unknown) => {
    console.error("Failed to load the application:", error);
    container.textContent =
      "The Glimmet Den could not load. Check your connection and reload the page.";
  });
}
