import { useEffect, useState, useSyncExternalStore } from "react";
import type { BadgeSession } from "../badgeSession.ts";

export const LOGO_OVERLAY_MS = 5_000;

/**
 * The header's title as a button: every press plays the logo overlay and
 * counts towards the hidden discovery.
 */
export function LogoTitle(props: { session: BadgeSession; title: string }) {
  const { session } = props;
  const { logoRuns } = useSyncExternalStore(
    session.subscribe,
    session.pressState,
  );
  const [shownRun, setShownRun] = useState(0);
  useEffect(() => {
    if (logoRuns === 0) return;
    setShownRun(logoRuns);
    const timer = setTimeout(() => setShownRun(0), LOGO_OVERLAY_MS);
    return () => clearTimeout(timer);
  }, [logoRuns]);
  return (
    <>
      <h1 className="text-lg font-bold text-indigo-600 dark:text-indigo-300">
        <button
          type="button"
          className="rounded-md hover:text-indigo-500"
          onClick={() => session.pressLogo()}
        >
          {props.title}
        </button>
      </h1>
      {shownRun !== 0 ? (
        <div key={shownRun} className="gc-logo-overlay" aria-hidden="true">
          <div className="gc-logo-drop">
            <svg
              className="absolute inset-0 -z-10 h-full w-full scale-150 text-amber-400/60"
              viewBox="0 0 100 100"
            >
              <line
                x1="0"
                y1="50"
                x2="100"
                y2="50"
                stroke="currentColor"
                strokeWidth="0.5"
              />
              <line
                x1="50"
                y1="0"
                x2="50"
                y2="100"
                stroke="currentColor"
                strokeWidth="0.5"
              />
              {[10, 20, 30, 40, 48].map((r) => (
                <circle
                  key={r}
                  cx="50"
                  cy="50"
                  r={r}
                  fill="none"
                  stroke="currentColor"
                  strokeWidth="0.5"
                />
              ))}
            </svg>
            <span className="gc-logo-glimmet">🪲</span>
            <span className="gc-logo-bubble">Not again! 😫</span>
          </div>
        </div>
      ) : null}
    </>
  );
}
