/** Starts the public pages alone; the path is followed as it changes. */
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { Toasts } from "../../foundation/notices/Toasts.tsx";
import PublicScreen from "./PublicScreen.tsx";

function PublicPages() {
  const [path, setPath] = useState(() => window.location.pathname);
  useEffect(() => {
    const onPop = () => setPath(window.location.pathname);
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, []);
  return (
    <>
      <PublicScreen path={path} />
      <Toasts />
    </>
  );
}

export function startPublicPages(container: HTMLElement): void {
  createRoot(container).render(
    <StrictMode>
      <PublicPages />
    </StrictMode>,
  );
}
