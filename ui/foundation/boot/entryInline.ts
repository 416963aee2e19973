// Entry for the inline script on both pages; bundled as a classic script by
// tooling/entryGuardsPlugin.ts and run before the UI bundle.
import {
  installRejectionFilter,
  unregisterServiceWorkers,
} from "./entryGuards";

installRejectionFilter(window);
void unregisterServiceWorkers(navigator, (message) => console.log(message));
