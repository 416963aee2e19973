import { useEffect, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import type { CompanionSession } from "../companionSession.ts";
import { useCompanions } from "./hooks.ts";

export const RELEASE_ARMED_MS = 4_000;

/** "Delete Every Pet": the first press arms it for 4 seconds, the second releases all. */
export function ReleaseAllPets(props: {
  session: CompanionSession;
  language: string;
}) {
  const t = translator(props.language);
  const count = useCompanions(props.session).length;
  const [armed, setArmed] = useState(false);
  useEffect(() => {
    if (!armed) return;
    const timer = setTimeout(() => setArmed(false), RELEASE_ARMED_MS);
    return () => clearTimeout(timer);
  }, [armed]);
  return (
    <button
      type="button"
      className="rounded-lg border border-red-400 px-4 py-2 text-sm font-bold text-red-700 hover:bg-red-50 disabled:opacity-50 dark:text-red-300 dark:hover:bg-red-950"
      disabled={count === 0}
      aria-live="polite"
      onClick={() => {
        if (!armed) return setArmed(true);
        setArmed(false);
        void props.session.releaseAll();
      }}
    >
      {t(armed ? "release_all_pets" : "release_all_bug_pets")}
    </button>
  );
}
