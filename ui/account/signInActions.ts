/**
 * The sign-in operations of the sign-in screen. Each ends with the busy flag
 * off; a success switches the workspace to its home tab; a failure leaves a
 * message for the "Authentication Status" box. None of them throws.
 */
import {
  serverTimestamp,
  type CloudClient,
  type CloudUser,
  type DocumentData,
  type SignInResult,
} from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import type {
  DesktopBridge,
  PlatformKind,
} from "../foundation/platform/platform.ts";
import { nameOf } from "./accountRecord.ts";
import type { AccountSettings } from "./accountSettings.ts";
import type {
  AccountStore,
  BusyAction,
  SignInField,
  SignInMode,
} from "./accountState.ts";
import { signInWithDesktopGoogle } from "./desktopGoogleAuth.ts";
import type { MobileShellAccount } from "./mobileShellAccount.ts";
import {
  browserPlayGamesCode,
  completePlayGamesSignIn,
  shellPlayGamesCode,
} from "./playGames.ts";
import { MIN_PASSWORD_LENGTH } from "./passwordRules.ts";
import {
  requestPasswordReset,
  type ResetOutcome,
} from "./reset/passwordReset.ts";
import {
  MESSAGES,
  emailErrorField,
  emailErrorMessage,
  errorCode,
  providerErrorOutcome,
} from "./signInErrors.ts";

export const PLAY_GAMES_ACHIEVEMENT = "achievement_the_swarms_starting";

export interface SignInEnvironment {
  readonly store: AccountStore;
  readonly cloud: Pick<CloudClient, "auth" | "db" | "functions">;
  /** Asked at every use: the desktop bridge may arrive late. */
  readonly platform: () => PlatformKind;
  readonly desktopBridge: () => DesktopBridge | undefined;
  readonly shell: () => MobileShellAccount | undefined;
  readonly settings: AccountSettings;
  /** The page's origin (the web Play Games redirect address). */
  readonly origin: string;
  /** Called after every successful sign-in (the workspace opens "home"). */
  readonly onSignedIn: () => void;
  /** Unlocks a Play Games achievement (the badges feature supplies it). */
  readonly unlockAchievement?: (id: string) => void;
}

export interface SignInActions {
  setMode(mode: SignInMode): void;
  setTermsAccepted(accepted: boolean): void;
  /** The person changed a field: its error goes. */
  fieldEdited(field: SignInField): void;
  /** "Send Reset Link": asks for a password reset mail for the address. */
  requestPasswordReset(email: string): Promise<ResetOutcome>;
  signInWithEmail(email: string, password: string, name: string): Promise<void>;
  signInWithProvider(provider: "google" | "playgames"): Promise<void>;
  signInByRedirect(): Promise<void>;
  continueAsGuest(): Promise<void>;
  /** Reads a pending redirect sign-in once at start (not on the desktop). */
  completeRedirectSignIn(): Promise<void>;
  signOut(): Promise<void>;
  /** The guest's "Sign In / Log In": back to the sign-in screen. */
  leaveGuestMode(goHome: () => void): Promise<void>;
}

export function createSignInActions(env: SignInEnvironment): SignInActions {
  const { store, cloud } = env;
  const { auth, db } = cloud;

  const setMessage = (message: string | null) =>
    store.set({ message, fieldError: null });
  const refuseField = (field: SignInField, text: string) =>
    store.set({ message: null, fieldError: { field, text } });

  const fieldEdited = (field: SignInField) => {
    if (store.get().fieldError?.field === field)
      store.set({ fieldError: null });
  };

  /** Sign-up mode needs the terms ticked; false (and a message) when they are not. */
  const termsAllow = (): boolean => {
    const state = store.get();
    if (state.mode !== "signup" || state.termsAccepted) return true;
    refuseField("terms", MESSAGES.termsRequired);
    store.set((state) => ({
      termsFocusRequest: state.termsFocusRequest + 1,
    }));
    return false;
  };

  const mergeAccount = (uid: string, data: DocumentData, logAs: string) => {
    db.setDoc(`users/${uid}`, data, { merge: true }).catch((error: unknown) =>
      console.error(logAs, error),
    );
  };

  /** The account document of a Google account on its first sign-in. */
  const recordNewGoogleAccount = (result: SignInResult, logAs: string) => {
    if (!result.isNewUser) return;
    const user = result.user;
    mergeAccount(
      user.uid,
      {
        uid: user.uid,
        email: user.email,
        displayName: nameOf(user, "Swarm Member"),
        createdAt: serverTimestamp(),
      },
      logAs,
    );
  };

  const run = async (busy: BusyAction, work: () => Promise<void>) => {
    setMessage(null);
    store.set({ busy });
    try {
      await work();
    } finally {
      store.set({ busy: null });
    }
  };

  /** Login mode with an account this sign-in just created: undo it. */
  const refuseNewAccount = async (
    result: SignInResult,
    message: string,
  ): Promise<boolean> => {
    if (store.get().mode !== "login" || !result.isNewUser) return false;
    await auth.signOut();
    store.set({ mode: "signup", termsAccepted: false, message });
    return true;
  };

  const latestUser = (result: SignInResult): CloudUser =>
    auth.currentUser()?.uid === result.user.uid
      ? auth.currentUser()!
      : result.user;

  const playGames = async () => {
    const onMobile = env.platform() === "mobile";
    const code = onMobile
      ? await shellPlayGamesCode(env.shell())
      : await browserPlayGamesCode({
          clientId: env.settings.playGamesClientId,
          scope: env.settings.playGamesScope,
        });
    const result = await completePlayGamesSignIn(
      code,
      onMobile ? undefined : env.origin,
      auth,
      cloud.functions,
    );
    if (await refuseNewAccount(result, MESSAGES.noPlayGamesAccount)) return;
    const user = latestUser(result);
    store.set({ playGamesAccount: true });
    mergeAccount(
      user.uid,
      {
        uid: user.uid,
        email: user.email,
        displayName: nameOf(user, "Gamer S-99"),
        isGamer: true,
        authMethod: "play_games",
        ...(result.isNewUser ? { createdAt: serverTimestamp() } : {}),
      },
      "Failed to set user db record:",
    );
    env.unlockAchievement?.(PLAY_GAMES_ACHIEVEMENT);
    notices.show({
      kind: "success",
      text: "Welcome, Gamer! Synchronized Play Games profile.",
      icon: "🎮",
    });
    env.onSignedIn();
  };

  const google = async () => {
    if (env.platform() === "mobile") {
      const shell = env.shell();
      if (!shell) throw new Error("Native Google sign-in is unavailable");
      const credential = await shell.googleSignIn({ scopes: [] });
      console.log("[NATIVE_GOOGLE_AUTH] Credential received", {
        hasIdToken: Boolean(credential.idToken),
        hasAccessToken: Boolean(credential.accessToken),
      });
      if (!credential.idToken) {
        throw new Error("Google did not return an identity token");
      }
      const result = await auth.signInWithGoogleIdToken(credential.idToken);
      if (await refuseNewAccount(result, MESSAGES.noGoogleAccount)) return;
      if (result.isNewUser) {
        console.log("Welcome to the Swarm! New user detected.");
        db.setDoc(
          `users/${result.user.uid}`,
          { createdAt: serverTimestamp() },
          { merge: true },
        ).catch(() => {});
      }
      env.onSignedIn();
      return;
    }
    const desktop = env.desktopBridge();
    const result = desktop
      ? await signInWithDesktopGoogle(
          desktop,
          env.settings.desktopGoogleClientId,
          auth,
        )
      : await auth.signInWithGooglePopup();
    if (await refuseNewAccount(result, MESSAGES.noGoogleAccount)) return;
    recordNewGoogleAccount(result, "Failed to set user db record:");
    env.onSignedIn();
  };

  return {
    setMode(mode) {
      store.set({ mode, termsAccepted: false, fieldError: null });
    },
    setTermsAccepted(accepted) {
      store.set({ termsAccepted: accepted });
      if (accepted) fieldEdited("terms");
    },
    fieldEdited,
    requestPasswordReset: (email) => requestPasswordReset(auth, email),

    async signInWithEmail(emailText, passwordText, nameText) {
      const email = emailText.trim();
      const password = passwordText.trim();
      const name = nameText.trim();
      const signUp = store.get().mode === "signup";
      if (!email || !password) {
        return refuseField(
          email ? "password" : "email",
          MESSAGES.credentialsRequired,
        );
      }
      if (signUp && !name) return refuseField("name", MESSAGES.nameRequired);
      if (!termsAllow()) return;
      if (signUp && password.length < MIN_PASSWORD_LENGTH) {
        return refuseField("password", MESSAGES.weakPassword);
      }
      await run("email", async () => {
        try {
          if (signUp) {
            const { user } = await auth.signUpWithEmail(email, password);
            await auth
              .updateProfile({ displayName: name })
              .catch((error: unknown) =>
                console.error("Failed to set the display name:", error),
              );
            console.log(
              "Welcome to the Swarm! Registered via Email & Password.",
            );
            mergeAccount(
              user.uid,
              {
                uid: user.uid,
                email: user.email,
                displayName: name,
                createdAt: serverTimestamp(),
              },
              "Failed to set user db record:",
            );
          } else {
            await auth.signInWithEmail(email, password);
          }
          env.onSignedIn();
        } catch (error) {
          console.error("Email auth error:", error);
          const field = emailErrorField(error);
          if (field) refuseField(field, emailErrorMessage(error));
          else setMessage(emailErrorMessage(error));
        }
      });
    },

    async signInWithProvider(provider) {
      const onDesktop = env.desktopBridge() !== undefined;
      if (provider === "playgames" && onDesktop) {
        return setMessage(MESSAGES.playGamesOnDesktop);
      }
      if (!termsAllow()) return;
      await run(provider, async () => {
        try {
          await (provider === "playgames" ? playGames() : google());
        } catch (error) {
          const outcome = providerErrorOutcome(error, onDesktop);
          if (outcome.logAs) console.error(outcome.logAs, error);
          if (outcome.desktopLogAs) console.error(outcome.desktopLogAs, error);
          setMessage(outcome.message);
          if (outcome.showRedirectButton)
            store.set({ showRedirectButton: true });
        }
      });
    },

    async signInByRedirect() {
      setMessage(null);
      try {
        await auth.signInWithGoogleRedirect();
      } catch (error) {
        console.error("Redirect Login Error:", error);
        setMessage(MESSAGES.redirectFailed);
      }
    },

    async continueAsGuest() {
      if (!termsAllow()) return;
      await run("guest", async () => {
        try {
          await auth.signInAnonymously();
          env.onSignedIn();
        } catch (error) {
          console.error("Guest Login Error:", error);
          setMessage(MESSAGES.guestFailed);
        }
      });
    },

    async completeRedirectSignIn() {
      try {
        const result = await auth.getRedirectResult();
        if (!result) return;
        recordNewGoogleAccount(
          result,
          "Failed to set user db record from redirect:",
        );
        env.onSignedIn();
      } catch (error) {
        console.error("Redirect Result Error:", error);
        if (errorCode(error) !== "auth/no-current-user") {
          setMessage(MESSAGES.redirectResultFailed);
        }
      }
    },

    async signOut() {
      try {
        await auth.signOut();
        store.set({ profileLoaded: false });
      } catch (error) {
        console.error("Logout Error:", error);
        notices.show({
          kind: "error",
          text: "Sign out failed. Please try again.",
        });
      }
    },

    async leaveGuestMode(goHome) {
      try {
        await auth.signOut();
        goHome();
      } catch (error) {
        console.error("Failed to leave guest mode:", error);
      }
    },
  };
}
