/** Starts the password reset page alone, without the workspace. */
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { cloud } from "../../foundation/cloud/index.ts";
import { appPaths } from "../../foundation/platform/platform.ts";
import { platform } from "../../foundation/platform/runtime.ts";
import { LOCAL_KEYS, readKey } from "../../foundation/storage/localKeys.ts";
import { resetCodeFrom } from "./passwordReset.ts";
import { ResetPasswordPage } from "./ResetPasswordPage.tsx";

export function startResetPage(container: HTMLElement): void {
  const code = resetCodeFrom(window.location.hash);
  // The code leaves the address bar and the history at once.
  window.history.replaceState(null, "", window.location.pathname);
  // The language the person chose in the app, on this device.
  const language = readKey(LOCAL_KEYS.language);
  document.documentElement.lang = language;
  createRoot(container).render(
    <StrictMode>
      <ResetPasswordPage
        auth={cloud().auth}
        code={code}
        signInPath={appPaths(platform).signIn}
        language={language}
      />
    </StrictMode>,
  );
}
