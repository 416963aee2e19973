import {
  lazy,
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { systemLog } from "../foundation/diagnostics/systemLog.ts";
import { initialCustomApiUrl } from "../foundation/api/apiUrl.ts";
import { interceptOutsideLink } from "../foundation/api/externalUrl.ts";
import { translator } from "../foundation/i18n/translate.ts";
import { useLanguageTable } from "../foundation/i18n/useLanguageTable.ts";
import { notices } from "../foundation/notices/notices.ts";
import {
  followSystemDark,
  isDark,
  systemPrefersDark,
  workspaceClasses,
  VISUAL_TOGGLES,
  type ToggleState,
} from "../foundation/preferences/appearance.ts";
import {
  visibleTabs,
  type SettingsTab,
} from "../foundation/preferences/settingsTabs.ts";
import {
  appPaths,
  desktopBridge,
  releaseName,
  requestDesktopVersion,
} from "../foundation/platform/platform.ts";
import { useAdministrator } from "./useAdministrator.ts";
import { DeviceChooser } from "../foundation/onboarding/DeviceChooser.tsx";
import { firstStartDialog } from "../foundation/onboarding/firstStart.ts";
import { OnboardingSlides } from "../foundation/onboarding/OnboardingSlides.tsx";
import {
  ACCOUNT_KEYS,
  LOCAL_KEYS,
  REMOVED_AT_START_KEYS,
  readKey,
  readStored,
  removeKey,
  writeKey,
} from "../foundation/storage/localKeys.ts";
import { safeStorage } from "../foundation/storage/safeStorage.ts";
import {
  noAccountService,
  type AuthStatus,
  type AuthUser,
} from "../foundation/startup/authStatus.ts";
import {
  SLOW_CONNECTION_MESSAGE,
  chooseScreen,
  startLoadingTimers,
} from "../foundation/startup/screen.ts";
import {
  hardwareSyncToast,
  nextDeviceType,
  shortcutFor,
} from "../foundation/startup/shortcuts.ts";
import { ExitConfirm } from "./ExitConfirm.tsx";
import {
  pageBackButton,
  useBackStep,
} from "../foundation/platform/backButton.ts";
import {
  mobileShellApp,
  onShellBackButton,
} from "../foundation/platform/mobileShellApp.ts";
import { LoadingScreen } from "./LoadingScreen.tsx";
import {
  authorizedApiFetch,
  hostedApiOrigin,
  openExternalUrl,
  platform,
} from "../foundation/platform/runtime.ts";
import { SignInFrame } from "./SignInFrame.tsx";
import {
  AccountIdentityPanel,
  GuestLeaveButton,
  SignInScreen,
  useCloudOnline,
  type AccountSession,
} from "../account/index.ts";
import { useNetworkOnline } from "../foundation/platform/networkState.ts";
import {
  BadgeBountySettings,
  ChaosScreen,
  CompanionsOverlay,
  LogoTitleButton,
  ReleaseAllPetsButton,
  badgeSettingsSeams,
  companionPipelineSeams,
  singleModeTurnedOn,
  usePetCount,
  useRevoltState,
} from "../companion/index.ts";
import { Toasts } from "../foundation/notices/Toasts.tsx";
import { DesktopUpdates } from "../foundation/desktop/DesktopUpdates.tsx";
import {
  flushWhenOnline,
  pageFeedbackDeps,
  pageVoteStore,
} from "../conversation/feedback/index.ts";
import { usePreference } from "../foundation/preferences/usePreference.ts";
import { AgeDialog } from "../account/age/AgeDialog.tsx";
import { NO_AGE_STATE, type AgeSource } from "../account/age/ageWarden.ts";
import { useAgeState } from "../account/age/pageAge.ts";
import { deleteAccount } from "../account/removal/accountRemoval.ts";
import { cloud } from "../foundation/cloud/index.ts";
import type { PageServices } from "./pageServices.ts";
import { IdentityCard } from "../sharing/IdentityCard.tsx";
import { conversationSettingsTabs } from "../conversation/conversationSettingsTabs.tsx";
import { useAnimationPreferences } from "../conversation/personas/useAnimationPreferences.ts";
import { useAccountPersonaSettings } from "../conversation/prompt/syncedPersonaSettings.ts";
import { useDevilMode } from "../devil/index.ts";
import { pageDevil } from "./devilWiring.tsx";

const SettingsPanel = lazy(() => import("./SettingsPanel.tsx"));
const PublicScreen = lazy(() => import("../sharing/public/PublicScreen.tsx"));
const MaintenanceTab = lazy(() => import("./settings/MaintenanceTab.tsx"));
const Workspace = lazy(() => import("./WorkspaceWithTools.tsx"));
const FeedbackPage = lazy(
  () => import("../conversation/feedback/FeedbackPage.tsx"),
);
const HelpTab = lazy(() => import("../tools/help/HelpTab.tsx"));
const CalendarHost = lazy(() => import("../calendars/CalendarHost.tsx"));
const CalendarSettings = lazy(() =>
  import("../calendars/CalendarHost.tsx").then((m) => ({
    default: m.CalendarSettings,
  })),
);

interface Props {
  /** The account session; without one the sign-in screen is a bare frame. */
  account?: AccountSession;
  auth?: AuthStatus;
  /** The page's log, age warden and removal flows (started with the session). */
  services?: PageServices;
}

const NO_AGE: AgeSource = {
  get: () => NO_AGE_STATE,
  subscribe: () => () => {},
};

const WIDE = 768;

/** A signed request of the page's own cloud identity to the API service. */
const askService = (path: string) =>
  authorizedApiFetch(cloud(), path, { method: "GET" });

export function App({
  account,
  auth = account?.authStatus ?? noAccountService,
  services,
}: Props) {
  // Platform-derived facts, decided once.
  const paths = appPaths(platform);
  const [desktopVersion, setDesktopVersion] = useState<string>();
  const release = releaseName(platform, desktopVersion);

  // Start-up state.
  const [pathState, setPathState] = useState(() => window.location.pathname);
  const [authLoading, setAuthLoading] = useState(true);
  const [loadBypassed, setLoadBypassed] = useState(false);
  const [showBypass, setShowBypass] = useState(false);
  const [user, setUser] = useState<AuthUser | null>(null);
  const [signInMessage, setSignInMessage] = useState<string | null>(null);
  const [width, setWidth] = useState(() => window.innerWidth);

  // Preferences.
  const [customApiUrl, setCustomApiUrl] = useState(() =>
    initialCustomApiUrl(
      safeStorage.get(LOCAL_KEYS.customApiUrl.name),
      hostedApiOrigin,
    ),
  );
  const [theme, setTheme] = usePreference(LOCAL_KEYS.theme);
  const [language, setLanguage] = usePreference(LOCAL_KEYS.language);
  useLanguageTable(language);
  const [installedHabitats, setInstalledHabitats] = usePreference(
    LOCAL_KEYS.installedHabitats,
  );
  // Read before the default device type is written at first render.
  const [deviceStoredAtStart] = useState(
    () => readStored(LOCAL_KEYS.deviceType) !== undefined,
  );
  const [deviceChosen, setDeviceChosen] = useState(false);
  // Stored only once seen: absent means "not yet".
  const [onboardingSeen, setOnboardingSeen] = useState(() =>
    readKey(LOCAL_KEYS.seenOnboarding),
  );
  const [device, setDevice] = usePreference(LOCAL_KEYS.deviceType);
  const [neural, setNeural] = usePreference(LOCAL_KEYS.neuralFeedback);
  const [biometric, setBiometric] = usePreference(LOCAL_KEYS.biometricUi);
  const [ghost, setGhost] = usePreference(LOCAL_KEYS.ghostMode);
  const [autoDiag, setAutoDiag] = usePreference(LOCAL_KEYS.autoDiag);
  const [useGoogleMaps, setUseGoogleMaps] = usePreference(
    LOCAL_KEYS.useGoogleMaps,
  );
  const [activeTab, setActiveTab] = usePreference(LOCAL_KEYS.activeTab);
  const [systemDark, setSystemDark] = useState(() => systemPrefersDark(window));
  const [settingsTab, setSettingsTab] = useState<SettingsTab | null>(null);
  // Raised by every outside request to open a section, so an open panel switches to it.
  const [settingsRequest, setSettingsRequest] = useState(0);
  const openSettings = useCallback((tab: SettingsTab) => {
    setSettingsTab(tab);
    setSettingsRequest((n) => n + 1);
  }, []);
  const [exitOpen, setExitOpen] = useState(false);
  const [identityOpen, setIdentityOpen] = useState(false);
  const toggles: ToggleState = { neural, biometric, ghost };
  const dark = isDark(theme, systemDark);
  const administrator = useAdministrator(
    user,
    account ? askService : undefined,
  );
  // One vote store for the page: votes outlive a sign-out on this device.
  const [voteStore] = useState(() =>
    pageVoteStore(
      () => account?.store.get() ?? { cloudOnline: false, quotaExceeded: true },
    ),
  );
  const [feedbackDeps] = useState(() =>
    pageFeedbackDeps(
      () => account?.store.get() ?? { cloudOnline: false, quotaExceeded: true },
    ),
  );
  useEffect(() => flushWhenOnline(feedbackDeps), [feedbackDeps]);
  const ageState = useAgeState(services?.warden ?? NO_AGE);
  useAdministratorLog(services, administrator, autoDiag);
  // The companions' revolt locks Home, Chaos Mode and the settings.
  const revolt = useRevoltState(account?.store).active;
  // Devil mode needs the account and its age warden.
  const devil = account && services ? pageDevil(services.warden) : null;
  const devilOn = useDevilMode(devil);
  // Asked only once someone is signed in: the companions' session starts
  // with the workspace, not on the sign-in screen.
  const petsCount = usePetCount(account !== undefined && user !== null);
  // "Offline Mode" while the cloud cannot be reached or the device is offline.
  const cloudReachable = useCloudOnline(account?.store);
  const personaSettings = useAccountPersonaSettings(account?.store);
  const [animations, chooseAnimation] = useAnimationPreferences();
  const networkOnline = useNetworkOnline();

  // The override is written on every change, the first render included.
  useEffect(() => {
    if (customApiUrl === "") safeStorage.remove(LOCAL_KEYS.customApiUrl.name);
    else safeStorage.set(LOCAL_KEYS.customApiUrl.name, customApiUrl);
  }, [customApiUrl]);

  useEffect(() => REMOVED_AT_START_KEYS.forEach((k) => removeKey(k)), []);

  useEffect(() => followSystemDark(window, setSystemDark), []);
  // The page's language follows the chosen one (fonts, hyphenation, readers).
  useEffect(() => {
    document.documentElement.lang = language || "en";
  }, [language]);
  // The text scale of the device type applies to the root element (rem).
  useEffect(() => {
    document.documentElement.dataset.deviceMode = device;
  }, [device]);
  useEffect(() => {
    document.documentElement.classList.toggle("dark", dark);
    document.documentElement.style.colorScheme = dark ? "dark" : "light";
  }, [dark]);

  useEffect(() => {
    const onPop = () => setPathState(window.location.pathname);
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener("popstate", onPop);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("popstate", onPop);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  useEffect(
    () =>
      auth.onUserChanged((next) => {
        setUser(next);
        setAuthLoading(false);
        // A sign-out closes the settings: the next sign-in opens the workspace.
        if (!next) setSettingsTab(null);
      }),
    [auth],
  );

  useEffect(() => {
    if (!authLoading) return;
    setShowBypass(false);
    return startLoadingTimers({
      offerBypass: () => setShowBypass(true),
      forceEntry: () => {
        setLoadBypassed(true);
        setAuthLoading(false);
        setSignInMessage(SLOW_CONNECTION_MESSAGE);
      },
    });
  }, [authLoading]);

  const bypass = useCallback(() => {
    auth
      .signOut()
      .catch((error: unknown) =>
        console.error("Failed to sign out during stuck-load bypass:", error),
      );
    setUser(null);
    setAuthLoading(false);
    setLoadBypassed(true);
  }, [auth]);

  // Desktop only: the host's version and outside links.
  useEffect(() => {
    const bridge = desktopBridge();
    if (!bridge) return;
    void requestDesktopVersion(bridge).then(
      (version) => version && setDesktopVersion(version),
    );
    const onClick = (event: MouseEvent) => {
      const url = interceptOutsideLink(event);
      if (!url) return;
      openExternalUrl(url).catch((error: unknown) => {
        console.error("Failed to open external URL:", error);
        notices.show({
          kind: "error",
          text: "Unable to open that link in your default app.",
        });
      });
    };
    document.addEventListener("click", onClick);
    return () => document.removeEventListener("click", onClick);
  }, []);

  useEffect(
    () => account?.setSignedInHandler(() => setActiveTab("home")),
    [account, setActiveTab],
  );

  // "/auth" and "/login" lead a signed-in member into the application.
  useEffect(() => {
    if (authLoading || !user || user.isAnonymous) return;
    if (pathState === "/auth" || pathState === "/login") {
      window.history.replaceState(null, "", paths.app);
      setPathState(paths.app);
      setActiveTab("home");
    }
  }, [authLoading, user, pathState, paths.app, setActiveTab]);

  const screen = chooseScreen({
    path: pathState,
    authLoading,
    loadBypassed,
    user,
  });
  const inWorkspace = screen.kind === "workspace";

  // Global shortcuts of the main workspace.
  const state = useRef({ device, revolt });
  state.current = { device, revolt };
  useEffect(() => {
    if (!inWorkspace) return;
    const onKey = (event: KeyboardEvent) => {
      const input = document.getElementById("message-input");
      const shortcut = shortcutFor(event, {
        isTyping: false,
        inputFocused: document.activeElement === input,
      });
      if (!shortcut) return;
      if (shortcut.preventDefault) event.preventDefault();
      switch (shortcut.action) {
        case "home":
          if (!state.current.revolt) setActiveTab("home");
          break;
        case "chaos":
          if (!state.current.revolt) setActiveTab("chaos");
          break;
        case "openInNewTab":
          window.open(window.location.href, "_blank", "noopener,noreferrer");
          break;
        case "cycleDevice": {
          const next = nextDeviceType(state.current.device);
          setDevice(next);
          notices.show({ text: hardwareSyncToast(next) });
          break;
        }
        case "toggleSettings":
          if (state.current.revolt) break;
          setSettingsTab((open) => (open ? null : "general"));
          break;
        case "focusInput":
          input?.focus();
          break;
        default:
          break; // the chat, sharing and the daily page bring their own handlers
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [inWorkspace, setActiveTab, setDevice]);

  const setToggle = (id: keyof ToggleState, on: boolean) => {
    const toggle = VISUAL_TOGGLES.find((t) => t.id === id)!;
    ({ neural: setNeural, biometric: setBiometric, ghost: setGhost })[id](on);
    systemLog().add(on ? toggle.logOn : toggle.logOff, "info");
  };

  const classes = useMemo(
    () => workspaceClasses(device, width > WIDE, toggles).join(" "),
    [device, width, neural, biometric, ghost],
  ); // eslint-disable-line react-hooks/exhaustive-deps
  const t = translator(language);
  const firstStart = inWorkspace
    ? firstStartDialog({
        deviceStoredAtStart,
        deviceChosen,
        onboardingSeen,
        eligible:
          user !== null &&
          (services
            ? user.isAnonymous ||
              (ageState.kind === "member" && !ageState.asking)
            : passedAgeGate(user)),
      })
    : null;

  const blockingDialog =
    firstStart === "device" ||
    (inWorkspace && ageState.asking && services !== undefined && user !== null);
  useMobileBackButton();
  useBackStep("exitConfirm", () => exitOpen && (setExitOpen(false), true));
  useBackStep(
    "identityCard",
    () => identityOpen && (setIdentityOpen(false), true),
  );
  useBackStep(
    "blockingDialog",
    () => blockingDialog && (setExitOpen(true), true),
  );
  useBackStep("onboarding", () => {
    if (firstStart !== "onboarding") return false;
    writeKey(LOCAL_KEYS.seenOnboarding, true);
    setOnboardingSeen(true);
    return true;
  });
  useBackStep("appPath", () => {
    if (window.location.pathname === paths.app) return false;
    window.history.replaceState(null, "", paths.app);
    setPathState(paths.app);
    return true;
  });
  useBackStep("workspaceView", () => {
    if (!settingsTab && activeTab === "home") return false;
    setSettingsTab(null);
    setActiveTab("home");
    return true;
  });
  useBackStep("exit", () => (setExitOpen(true), true));

  let body;
  switch (screen.kind) {
    case "profile":
    case "shared":
      body = (
        <Suspense fallback={null}>
          <PublicScreen path={pathState} language={language} />
        </Suspense>
      );
      break;
    case "loading":
      body = <LoadingScreen showBypass={showBypass} onBypass={bypass} />;
      break;
    case "signIn":
      body = account ? (
        <SignInScreen
          session={account}
          message={signInMessage}
          language={language}
        />
      ) : (
        <SignInFrame language={language} message={signInMessage} />
      );
      break;
    case "workspace":
      body = (
        <div
          className={`workspace flex h-dvh flex-col ${classes} ${revolt ? "gc-revolt" : ""}`}
        >
          <header className="flex items-center justify-between gap-2 border-b border-slate-200 px-4 py-3 dark:border-slate-800">
            {account ? (
              <div className="workspace-title min-w-0">
                <LogoTitleButton title="The Glimmet Den" />
              </div>
            ) : (
              <h1 className="workspace-title text-lg font-bold text-indigo-600 dark:text-indigo-300">
                The Glimmet Den
              </h1>
            )}
            <nav
              aria-label={t("nav_workspace")}
              className="flex shrink-0 gap-1"
            >
              {account ? (
                <GuestLeaveButton session={account} path={pathState} />
              ) : null}
              {(["home", "chaos"] as const).map((id) => (
                <button
                  key={id}
                  type="button"
                  aria-pressed={activeTab === id}
                  className="tab-button disabled:opacity-60"
                  disabled={revolt}
                  onClick={() => setActiveTab(id)}
                >
                  {id === "home"
                    ? t("nav_home")
                    : revolt
                      ? t("nav_chaos_revolt")
                      : t("chaos_mode_title")}
                </button>
              ))}
              <button
                type="button"
                className="btn-secondary"
                aria-label={t("nav_settings")}
                disabled={revolt}
                onClick={() => setSettingsTab("general")}
              >
                ⚙️
              </button>
            </nav>
          </header>
          {user ? (
            <Suspense fallback={null}>
              <Workspace
                user={user}
                language={language}
                administrator={administrator}
                dark={dark}
                activeTab={activeTab}
                setActiveTab={setActiveTab}
                openSettings={openSettings}
                useGoogleMaps={useGoogleMaps}
                petsCount={petsCount}
                personaSettings={personaSettings.settings}
                cloudOnline={cloudReachable && networkOnline}
                voteStore={voteStore}
                {...(services && !user.isAnonymous
                  ? { onViewIdentity: () => setIdentityOpen(true) }
                  : {})}
                {...(account
                  ? {
                      revoltActive: revolt,
                      devil,
                      pipelineSeams: companionPipelineSeams,
                      onSingleModeOn: singleModeTurnedOn,
                      chaosScreen: (actions) => (
                        <ChaosScreen language={language} actions={actions} />
                      ),
                      overlay: (actions) => (
                        <CompanionsOverlay
                          language={language}
                          scaryMode={devilOn}
                          actions={actions}
                        />
                      ),
                    }
                  : {})}
              />
            </Suspense>
          ) : null}
          {account && user && !user.isAnonymous ? (
            <Suspense fallback={null}>
              <CalendarHost language={language} />
            </Suspense>
          ) : null}
        </div>
      );
      break;
  }

  return (
    <>
      {body}
      {settingsTab && inWorkspace ? (
        <Suspense fallback={null}>
          <SettingsPanel
            key={settingsRequest}
            language={language}
            administrator={administrator}
            releaseName={release}
            initialTab={settingsTab}
            theme={theme}
            setTheme={setTheme}
            device={device}
            setDevice={setDevice}
            toggles={toggles}
            setToggle={setToggle}
            autoDiag={autoDiag}
            setAutoDiag={(seconds) => {
              setAutoDiag(seconds);
              services?.log.add(
                `CONFIG_SET: Auto-Diag Interval = ${seconds === 0 ? "OFF" : `${seconds}s`}`,
                "info",
              );
            }}
            useGoogleMaps={useGoogleMaps}
            setUseGoogleMaps={setUseGoogleMaps}
            customApiUrl={customApiUrl}
            setCustomApiUrl={setCustomApiUrl}
            installedHabitats={installedHabitats}
            onLanguageInstalled={(code, installed) => {
              setInstalledHabitats(installed);
              setLanguage(code);
            }}
            onClose={() => setSettingsTab(null)}
            {...(account ? badgeSettingsSeams : {})}
            tabContent={{
              ...conversationSettingsTabs({
                language,
                personaSettings: personaSettings.settings,
                onPersonaSetting: personaSettings.edit,
                animations,
                onAnimation: chooseAnimation,
              }),
              ...(account
                ? {
                    general: (
                      <>
                        <AccountIdentityPanel
                          session={account}
                          language={language}
                        />
                        {services && user && !user.isAnonymous ? (
                          <button
                            type="button"
                            className="btn-secondary"
                            onClick={() => setIdentityOpen(true)}
                          >
                            🪲 View Identity Card
                          </button>
                        ) : null}
                        <Suspense fallback={null}>
                          <CalendarSettings language={language} />
                        </Suspense>
                        <fieldset className="card space-y-3">
                          <legend className="px-1 text-sm font-semibold tracking-wide text-red-600 uppercase">
                            {t("danger_zone")}
                          </legend>
                          <ReleaseAllPetsButton language={language} />
                        </fieldset>
                      </>
                    ),
                    badges: <BadgeBountySettings language={language} />,
                    feedback: (
                      <Suspense fallback={null}>
                        <FeedbackPage
                          language={language}
                          accountEmail={user?.email ?? null}
                          deps={feedbackDeps}
                        />
                      </Suspense>
                    ),
                  }
                : {}),
              ...(account && services
                ? {
                    maintenance: (
                      <Suspense fallback={null}>
                        <MaintenanceTab
                          session={account}
                          language={language}
                          warden={services.warden}
                          log={services.log}
                          administrator={administrator}
                          releaseName={release}
                          removal={services.removal}
                          runDiagnostics={() =>
                            void runAndAnnounce(services, administrator)
                          }
                          calendarCount={services.calendarCount}
                          forceSync={() => void services.forceSync()}
                          deleteAccount={(progress) =>
                            deleteAccount(services.removal(), progress)
                          }
                          signInAgain={async (password) => {
                            const email = account.store.get().user?.email;
                            if (!email)
                              throw new Error(
                                "This account has no e-mail address to sign in with.",
                              );
                            await cloud().auth.signInWithEmail(email, password);
                          }}
                          onAccountDeleted={() => {
                            setSettingsTab(null);
                            window.location.replace(paths.signIn);
                          }}
                          closeSettings={() => setSettingsTab(null)}
                        />
                      </Suspense>
                    ),
                  }
                : {}),
              help: (
                <HelpTab
                  language={language}
                  onOpenFeedback={
                    visibleTabs(platform, administrator).includes("feedback")
                      ? () => openSettings("feedback")
                      : undefined
                  }
                />
              ),
            }}
          />
        </Suspense>
      ) : null}
      {firstStart === "device" ? (
        <DeviceChooser
          language={language}
          onChoose={(type) => {
            setDevice(type);
            setDeviceChosen(true);
          }}
        />
      ) : null}
      {firstStart === "onboarding" ? (
        <OnboardingSlides
          language={language}
          onClose={() => {
            writeKey(LOCAL_KEYS.seenOnboarding, true);
            setOnboardingSeen(true);
          }}
        />
      ) : null}
      {inWorkspace && ageState.asking && services && user ? (
        <AgeDialog
          key={user.uid}
          initialDob={ageState.dob}
          onVerify={(dob) => services.warden.verifyAge(dob)}
          language={language}
        />
      ) : null}
      {identityOpen && account && services ? (
        <IdentityCard
          account={account.store}
          age={services.warden}
          handle={services.handle}
          language={language}
          onClose={() => setIdentityOpen(false)}
        />
      ) : null}
      {exitOpen ? (
        <ExitConfirm
          language={language}
          onNo={() => setExitOpen(false)}
          onYes={exitApplication}
        />
      ) : null}
      <DesktopUpdates
        authLoading={authLoading}
        inWorkspace={inWorkspace}
        language={language}
      />
      <Toasts language={language} />
    </>
  );
}

/** Presses of the mobile shell's back button go to the page's back button. */
function useMobileBackButton() {
  useEffect(() => {
    const shell = mobileShellApp();
    if (!shell) return;
    return onShellBackButton(shell, () => void pageBackButton.press());
  }, []);
}

/** Ends the application on the mobile shell; elsewhere closes the window. */
function exitApplication() {
  const shell = mobileShellApp();
  if (!shell) {
    window.close();
    return;
  }
  Promise.resolve(shell.exitApp()).catch((error: unknown) =>
    console.error("Failed to exit the application:", error),
  );
}

/** Administrators hear the alarm at level 5 and get the automatic diagnosis. */
function useAdministratorLog(
  services: PageServices | undefined,
  administrator: boolean,
  autoDiag: number,
) {
  useEffect(() => {
    if (!services || !administrator) return;
    return services.log.onAlarm(() =>
      notices.show({
        kind: "error",
        text: "SYSTEM ATTENTION NEEDED!",
        icon: "🚨",
        durationMs: 4_000,
      }),
    );
  }, [services, administrator]);
  useEffect(() => {
    if (!services || !administrator || autoDiag <= 0) return;
    const timer = setInterval(() => {
      services.log.add(
        `AUTO_DIAG: Executing scheduled check (${autoDiag}s)`,
        "info",
      );
      void services.runDiagnostics();
    }, autoDiag * 1000);
    return () => clearInterval(timer);
  }, [services, administrator, autoDiag]);
}

async function runAndAnnounce(services: PageServices, administrator: boolean) {
  await services.runDiagnostics();
  if (administrator)
    notices.show({ kind: "success", text: "System diagnostic complete!" });
}

/** Without the page's warden (tests): a member passes once verified on this device. */
function passedAgeGate(user: AuthUser): boolean {
  return user.isAnonymous || readKey(ACCOUNT_KEYS.ageVerified(user.uid));
}
