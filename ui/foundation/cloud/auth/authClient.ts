/**
 * Accounts over the service's `/v1/auth/...` endpoints: sign-in methods, the
 * persisted session, the user-change listeners and the identity token, which
 * is refreshed shortly before it expires with at most one refresh in flight.
 */
import type { SafeStorage } from "../../storage/safeStorage.ts";
import {
  authError,
  authNetworkError,
  isCloudError,
  isUnreachable,
} from "../errors.ts";
import type { Transport } from "../transport.ts";
import type {
  CloudAuth,
  CloudUser,
  ProfileChanges,
  SignInResult,
  Unsubscribe,
} from "../types.ts";
import type { GoogleSignInProvider } from "./googleProvider.ts";
import {
  SESSION_KEY,
  loadSession,
  saveSession,
  sessionFrom,
  tokenExpiry,
  userRecordFrom,
  type Session,
  type SessionAnswer,
  type UserRecord,
} from "./session.ts";

/** A token this close to its expiry is refreshed before use. */
export const REFRESH_MARGIN_MS = 5 * 60 * 1000;

/** Refresh answers that mean the session is over for good. */
const SESSION_ENDED = new Set([
  "auth/invalid-refresh-token",
  "auth/user-not-found",
  "auth/user-disabled",
  "auth/user-token-expired",
]);

export interface AuthClientOptions {
  readonly transport: Transport;
  readonly storage: SafeStorage;
  readonly google: GoogleSignInProvider;
  readonly now?: () => number;
}

type Listener = {
  next: (user: CloudUser | null) => void;
  error?: ((error: Error) => void) | undefined;
  /** What this listener was last told; nobody is told the same user twice. */
  told?: CloudUser | null;
};

const sameRecord = (a: UserRecord | null, b: UserRecord | null) =>
  JSON.stringify(a) === JSON.stringify(b);

export class AuthClient implements CloudAuth {
  private session: Session | null;
  private user: CloudUser | null = null;
  private refreshing: Promise<string> | null = null;
  private readonly listeners = new Set<Listener>();
  private readonly now: () => number;
  private readonly stopWatchingStorage: () => void;

  constructor(private readonly options: AuthClientOptions) {
    this.now = options.now ?? Date.now;
    this.session = loadSession(options.storage);
    this.user = this.session ? this.makeUser(this.session.user) : null;
    this.stopWatchingStorage = this.watchOtherTabs();
  }

  currentUser(): CloudUser | null {
    return this.user;
  }

  onUserChanged(
    next: (user: CloudUser | null) => void,
    error?: (error: Error) => void,
  ): Unsubscribe {
    const listener: Listener = { next, error };
    this.listeners.add(listener);
    queueMicrotask(() => this.tell(listener));
    return () => {
      this.listeners.delete(listener);
    };
  }

  signUpWithEmail(email: string, password: string) {
    return this.signIn("/v1/auth/signUp", { email, password }, "password");
  }
  signInWithEmail(email: string, password: string) {
    return this.signIn("/v1/auth/signIn", { email, password }, "password");
  }
  signInAnonymously() {
    return this.signIn("/v1/auth/signInAnonymously", {}, "anonymous");
  }
  signInWithGoogleIdToken(idToken: string) {
    return this.signIn(
      "/v1/auth/signInWithIdp",
      { providerId: "google.com", idToken },
      "google.com",
    );
  }
  signInWithCustomToken(token: string) {
    return this.signIn("/v1/auth/signInWithCustomToken", { token }, "custom");
  }

  async signInWithGooglePopup(): Promise<SignInResult> {
    const idToken = await this.options.google.popup();
    return this.signInWithGoogleIdToken(idToken);
  }
  signInWithGoogleRedirect(): Promise<void> {
    return this.options.google.redirect();
  }
  async getRedirectResult(): Promise<SignInResult | null> {
    const idToken = await this.options.google.redirectResult();
    return idToken ? this.signInWithGoogleIdToken(idToken) : null;
  }

  async updateProfile(changes: ProfileChanges): Promise<void> {
    const body: Record<string, string | null> = {};
    if (changes.displayName !== undefined) {
      body["displayName"] = changes.displayName;
    }
    if (changes.photoURL !== undefined) body["photoURL"] = changes.photoURL;
    const token = await this.requireToken();
    const answer = await this.call<{ user: unknown; idToken: string }>(
      "/v1/auth/updateProfile",
      body,
      token,
    );
    const user = userRecordFrom(answer.user);
    if (!this.session || !user || user.uid !== this.session.user.uid) return;
    this.replaceSession({
      ...this.session,
      user,
      idToken: answer.idToken,
      expiresAt: tokenExpiry(answer.idToken) ?? this.session.expiresAt,
    });
  }

  async signOut(): Promise<void> {
    const ending = this.session;
    this.replaceSession(null);
    if (!ending) return;
    try {
      await this.options.transport.post("/v1/auth/signOut", {
        refreshToken: ending.refreshToken,
      });
    } catch {
      // Signed out here either way; the refresh token simply ages out.
    }
  }

  async deleteUser(): Promise<void> {
    const token = await this.requireToken();
    const uid = this.session?.user.uid;
    await this.call("/v1/auth/delete", {}, token);
    if (this.session?.user.uid === uid) this.replaceSession(null);
  }

  async sendPasswordResetEmail(email: string): Promise<void> {
    await this.call("/v1/auth/sendPasswordResetEmail", { email });
  }

  async verifyPasswordResetCode(code: string): Promise<string> {
    const answer = await this.call<{ email: string }>(
      "/v1/auth/verifyPasswordResetCode",
      { oobCode: code },
    );
    return answer.email;
  }

  async confirmPasswordReset(code: string, newPassword: string): Promise<void> {
    await this.call("/v1/auth/resetPassword", { oobCode: code, newPassword });
  }

  /** The signed-in user's identity token, refreshed when it nears expiry. */
  async getIdToken(forceRefresh = false): Promise<string> {
    const session = this.session;
    if (!session) throw authError("no-current-user");
    if (!forceRefresh && session.expiresAt - this.now() > REFRESH_MARGIN_MS) {
      return session.idToken;
    }
    if (!this.refreshing) {
      this.refreshing = this.refresh(session).finally(() => {
        this.refreshing = null;
      });
    }
    return this.refreshing;
  }

  close(): void {
    this.stopWatchingStorage();
    this.listeners.clear();
  }

  private async refresh(session: Session): Promise<string> {
    let answer: SessionAnswer;
    try {
      answer = await this.call<SessionAnswer>("/v1/auth/refresh", {
        refreshToken: session.refreshToken,
      });
    } catch (error) {
      if (
        isCloudError(error) &&
        SESSION_ENDED.has(error.code) &&
        this.session?.refreshToken === session.refreshToken
      ) {
        this.replaceSession(null);
      }
      throw error;
    }
    const next = sessionFrom(answer, this.now());
    // A sign-out or another sign-in meanwhile wins over this refresh.
    if (this.session?.refreshToken === session.refreshToken) {
      this.replaceSession({ ...next, refreshToken: session.refreshToken });
    }
    return next.idToken;
  }

  private async requireToken(): Promise<string> {
    if (!this.session) throw authError("no-current-user");
    return this.getIdToken();
  }

  private async signIn(
    path: string,
    body: Record<string, string>,
    providerId: string,
  ): Promise<SignInResult> {
    const answer = await this.call<SessionAnswer>(path, body);
    const session = sessionFrom(answer, this.now());
    this.replaceSession(session);
    return {
      user: this.user!,
      isNewUser: answer.isNewUser === true,
      providerId,
    };
  }

  /** One request to the service, network failures as the hosted auth code. */
  private async call<T>(path: string, body: unknown, token?: string) {
    try {
      return await this.options.transport.post<T>(path, body, { token });
    } catch (error) {
      if (isUnreachable(error)) throw authNetworkError();
      throw error;
    }
  }

  private replaceSession(session: Session | null, persist = true) {
    const before = this.session?.user ?? null;
    this.session = session;
    if (persist) saveSession(this.options.storage, session);
    const after = session?.user ?? null;
    if (!sameRecord(before, after)) {
      this.user = after ? this.makeUser(after) : null;
      for (const listener of [...this.listeners]) this.tell(listener);
    }
  }

  private tell(listener: Listener) {
    if (!this.listeners.has(listener) || listener.told === this.user) return;
    listener.told = this.user;
    try {
      listener.next(this.user);
    } catch (error) {
      if (listener.error) {
        listener.error(
          error instanceof Error ? error : new Error(String(error)),
        );
      } else {
        console.error("[Cloud] A user-change listener failed:", error);
      }
    }
  }

  private makeUser(record: UserRecord): CloudUser {
    return Object.freeze({
      ...record,
      getIdToken: (forceRefresh?: boolean) => {
        if (this.session?.user.uid !== record.uid) {
          return Promise.reject(authError("user-token-expired"));
        }
        return this.getIdToken(forceRefresh);
      },
    });
  }

  /** Another tab signing in or out changes this tab's user too. */
  private watchOtherTabs(): () => void {
    if (typeof window === "undefined") return () => {};
    const onStorage = (event: StorageEvent) => {
      if (event.key !== SESSION_KEY && event.key !== null) return;
      this.replaceSession(loadSession(this.options.storage), false);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }
}
