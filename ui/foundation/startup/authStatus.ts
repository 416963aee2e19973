/**
 * The sign-in state the start-up screens depend on. The account service's
 * client implements this; until one is wired in, `noAccountService` reports
 * that nobody is signed in.
 */
export interface AuthUser {
  readonly uid: string;
  readonly isAnonymous: boolean;
  readonly email: string | null;
  readonly displayName?: string | null;
}

export interface AuthStatus {
  /** Calls the listener with the current user once known, then on every change. */
  onUserChanged(listener: (user: AuthUser | null) => void): () => void;
  signOut(): Promise<void>;
}

/** The state of a build without an account service: settled, nobody signed in. */
export const noAccountService: AuthStatus = {
  onUserChanged(listener) {
    listener(null);
    return () => {};
  },
  async signOut() {},
};
