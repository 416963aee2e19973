/** Starts the public pages alone; the path is followed as it changes. */
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { Toasts } from "../../foundation/notices/Toasts.tsx";
import { LOCAL_KEYS, readKey } from "../../foundation/storage/localKeys.ts";
import PublicScreen from "./PublicScreen.tsx";

function PublicPages({ language }: { language: string }) {
  const [path, setPath] = useState(() => window.location.pathname);
  useEffect(() => {
    const onPop = () => setPath(window.location.pathname);
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, []);
  return (
    <>
      <PublicScreen path={path} language={language} />
      <Toasts language={language} />
    </>
  );
}

export function startPublicPages(container: HTMLElement): void {
  // The language the person chose in the app, on this device.
  const language = readKey(LOCAL_KEYS.language);
  document.documentElement.lang = language;
  createRoot(container).render(
    <StrictMode>
      <PublicPages language={language} />
    </StrictMode>,
  );
}
