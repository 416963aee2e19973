/**
 * The one interface through which the UI signs in, reads and writes its
 * documents and calls the service's functions. Feature code depends on these
 * types only, never on HTTP.
 */
import type { IdentityTokenSource } from "../api/apiUrl.ts";
import type { AuthStatus } from "../startup/authStatus.ts";
import type { DocumentData } from "./db/values.ts";

export type Unsubscribe = () => void;

export interface ProviderInfo {
  readonly providerId: string;
  readonly uid: string;
  readonly displayName: string | null;
  readonly email: string | null;
  readonly photoURL: string | null;
}

/** A signed-in identity as the UI reads it. */
export interface CloudUser {
  readonly uid: string;
  readonly email: string | null;
  readonly emailVerified: boolean;
  readonly isAnonymous: boolean;
  readonly displayName: string | null;
  readonly photoURL: string | null;
  readonly tenantId: string | null;
  readonly providerData: readonly ProviderInfo[];
  /** The current identity token, refreshed when it nears expiry. */
  getIdToken(forceRefresh?: boolean): Promise<string>;
}

export interface SignInResult {
  readonly user: CloudUser;
  /** True when this sign-in created the account. */
  readonly isNewUser: boolean;
  readonly providerId: string;
}

export interface ProfileChanges {
  readonly displayName?: string | null;
  readonly photoURL?: string | null;
}

export interface CloudAuth extends IdentityTokenSource, AuthStatus {
  currentUser(): CloudUser | null;
  /** The signed-in user's identity token ("auth/no-current-user" when none). */
  getIdToken(forceRefresh?: boolean): Promise<string>;
  /** Called once with the current user (or null), then at every change. */
  onUserChanged(
    listener: (user: CloudUser | null) => void,
    onError?: (error: Error) => void,
  ): Unsubscribe;
  signUpWithEmail(email: string, password: string): Promise<SignInResult>;
  signInWithEmail(email: string, password: string): Promise<SignInResult>;
  signInAnonymously(): Promise<SignInResult>;
  /** Google sign-in in a popup window. */
  signInWithGooglePopup(): Promise<SignInResult>;
  /** Leaves the page for Google's sign-in; the result is read at the next start. */
  signInWithGoogleRedirect(): Promise<void>;
  /** The result of a redirect sign-in that brought the page back, once; else null. */
  getRedirectResult(): Promise<SignInResult | null>;
  /** Sign-in with a Google identity token (desktop host, mobile shell). */
  signInWithGoogleIdToken(idToken: string): Promise<SignInResult>;
  signInWithCustomToken(token: string): Promise<SignInResult>;
  updateProfile(changes: ProfileChanges): Promise<void>;
  signOut(): Promise<void>;
  /** Fails with "auth/requires-recent-login" when the sign-in is too old. */
  deleteUser(): Promise<void>;
  /**
   * Asks for a mail with a link to reset the password; it answers the same
   * whether or not an account holds the address.
   */
  sendPasswordResetEmail(email: string): Promise<void>;
  /** The address of the account a reset link's code belongs to. */
  verifyPasswordResetCode(code: string): Promise<string>;
  /** Sets the new password with the link's code (once); signs nobody in. */
  confirmPasswordReset(code: string, newPassword: string): Promise<void>;
}

export interface SnapshotMetadata {
  /** A local write not yet confirmed by the service is included. */
  readonly hasPendingWrites: boolean;
  /** Read from the local cache, not (yet) confirmed by the service. */
  readonly fromCache: boolean;
}

export interface DocumentSnapshot<T = DocumentData> {
  readonly id: string;
  readonly path: string;
  readonly metadata: SnapshotMetadata;
  exists(): boolean;
  data(): T | undefined;
  get(fieldPath: string): unknown;
}

export interface QuerySnapshot<T = DocumentData> {
  readonly docs: readonly DocumentSnapshot<T>[];
  readonly size: number;
  readonly empty: boolean;
  readonly metadata: SnapshotMetadata;
}

export interface EqualityFilter {
  readonly field: string;
  readonly value: unknown;
}

export interface QuerySpec {
  readonly collection: string;
  readonly where?: readonly EqualityFilter[];
  readonly orderBy?: {
    readonly field: string;
    readonly direction?: "asc" | "desc";
  };
  readonly limit?: number;
}

/** "default": the service, else the cache when offline; "server"; "cache". */
export type ReadSource = "default" | "server" | "cache";

export interface WriteBatch {
  set(path: string, data: DocumentData, options?: { merge?: boolean }): this;
  update(path: string, fields: DocumentData): this;
  delete(path: string): this;
  /** Resolves when the service has committed every write of the batch. */
  commit(): Promise<void>;
}

export interface CloudDatabase {
  /** A new document path in `collection` with a generated id (nothing written). */
  newDocumentPath(collection: string): string;
  getDoc(path: string, source?: ReadSource): Promise<DocumentSnapshot>;
  getDocs(query: QuerySpec, source?: ReadSource): Promise<QuerySnapshot>;
  setDoc(
    path: string,
    data: DocumentData,
    options?: { merge?: boolean },
  ): Promise<void>;
  updateDoc(path: string, fields: DocumentData): Promise<void>;
  deleteDoc(path: string): Promise<void>;
  /** Writes a new document with a generated id; resolves with its path once committed. */
  addDoc(collection: string, data: DocumentData): Promise<string>;
  batch(): WriteBatch;
  onDocSnapshot(
    path: string,
    next: (snapshot: DocumentSnapshot) => void,
    error?: (error: Error) => void,
  ): Unsubscribe;
  onQuerySnapshot(
    query: QuerySpec,
    next: (snapshot: QuerySnapshot) => void,
    error?: (error: Error) => void,
  ): Unsubscribe;
  /** Resolves once every write queued so far has been committed (or refused). */
  waitForPendingWrites(): Promise<void>;
  /**
   * Follows whether the live queries reach the service: called when they
   * lose it and when they get it back.
   */
  onReachabilityChange?(listener: (reachable: boolean) => void): Unsubscribe;
}

export interface PlayGamesExchange {
  readonly customToken: string;
  readonly player: {
    readonly displayName?: string | null;
    readonly avatarUrl?: string | null;
  };
}

export interface CloudFunctions {
  exchangePlayGamesCode(data: {
    serverAuthCode: string;
    redirectUri?: string;
  }): Promise<PlayGamesExchange>;
  ensurePublicProfile(): Promise<{ slug: string }>;
}

export interface CloudClient extends IdentityTokenSource {
  readonly auth: CloudAuth;
  readonly db: CloudDatabase;
  readonly functions: CloudFunctions;
  currentUser(): CloudUser | null;
  /** Ends every subscription and background request and closes the cache. */
  close(): Promise<void>;
}
