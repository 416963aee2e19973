import { useEffect, useState } from "react";
import { isLanguageLoaded, loadLanguage } from "./translate.ts";

/**
 * Fetches the language's table when it is not loaded yet and renders again
 * once it arrives; English texts stand in until then.
 */
export function useLanguageTable(language: string): void {
  const [, setArrivals] = useState(0);
  useEffect(() => {
    if (isLanguageLoaded(language)) return;
    let live = true;
    void loadLanguage(language).then(() => {
      if (live) setArrivals((n) => n + 1);
    });
    return () => {
      live = false;
    };
  }, [language]);
}
