import { useRef, useState, useSyncExternalStore } from "react";
import type { BadgeSession } from "../badgeSession.ts";

/** "Reset Badge Progress" with its confirmation. */
export function ResetBadges(props: {
  session: BadgeSession;
  /** Signed in through the platform's game service. */
  playGames: boolean;
}) {
  const { session } = props;
  const { resetting } = useSyncExternalStore(
    session.subscribe,
    session.pressState,
  );
  const [confirming, setConfirming] = useState(false);
  const opener = useRef<HTMLButtonElement>(null);
  const close = () => {
    setConfirming(false);
    opener.current?.focus();
  };
  return (
    <section className="card space-y-2" aria-labelledby="reset-badges-title">
      <h4 id="reset-badges-title" className="font-bold">
        Reset Badge Progress
      </h4>
      <p className="text-sm">
        Removes every earned Glimmet Den badge except Welcome. Your account and
        other data are not affected.
      </p>
      {props.playGames ? (
        <p className="text-sm text-amber-700 dark:text-amber-300">
          Published Google Play Games achievements cannot be reset by the app
          and will remain unlocked.
        </p>
      ) : null}
      <button
        ref={opener}
        type="button"
        className="rounded-lg border border-red-400 px-4 py-2 text-sm font-bold text-red-700 disabled:opacity-50 dark:text-red-300"
        disabled={resetting}
        onClick={() => setConfirming(true)}
      >
        {resetting ? "Resetting..." : "Reset Badges"}
      </button>
      {confirming ? (
        <div
          role="alertdialog"
          aria-modal="true"
          aria-labelledby="reset-confirm-title"
          aria-describedby="reset-confirm-text"
          className="fixed inset-0 z-50 grid place-items-center bg-slate-950/70 p-6"
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.stopPropagation();
              close();
            }
          }}
        >
          <div className="card max-w-sm space-y-3">
            <h5 id="reset-confirm-title" className="text-lg font-bold">
              Reset Badges?
            </h5>
            <div id="reset-confirm-text" className="space-y-2 text-sm">
              <p>This will reset your Glimmet Den badges except Welcome.</p>
              <p>
                Your account, chats, settings, identity, and other data will not
                be affected.
              </p>
            </div>
            <div className="flex justify-end gap-2">
              <button
                type="button"
                className="btn-secondary"
                autoFocus
                onClick={close}
              >
                Cancel
              </button>
              <button
                type="button"
                className="rounded-lg bg-red-600 px-4 py-2 text-sm font-bold text-white"
                onClick={() => {
                  close();
                  void session.resetBadges();
                }}
              >
                Reset Badges
              </button>
            </div>
          </div>
        </div>
      ) : null}
    </section>
  );
}
