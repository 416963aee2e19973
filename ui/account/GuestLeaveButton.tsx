import type { AccountSession } from "./accountSession.ts";
import { useAccountState } from "./useAccount.ts";

/** On "/home-guest", a guest's way to the sign-in screen. */
export function GuestLeaveButton({
  session,
  path,
}: {
  session: AccountSession;
  path: string;
}) {
  const { user } = useAccountState(session.store);
  if (path !== "/home-guest" || !user?.isAnonymous) return null;
  return (
    <button
      type="button"
      className="btn-secondary"
      onClick={() =>
        void session.actions.leaveGuestMode(() => window.location.assign("/"))
      }
    >
      Sign In / Log In
    </button>
  );
}
