/**
 * "System & Lab Diagnostics": what the UI knows about itself, the age
 * clearance, the simulated status, the API service's health, support, the
 * administrators' lab feed and the Danger Zone. Log entries and timers
 * re-render only this tab.
 */
import { networkState } from "../../foundation/platform/networkState.ts";
import { useState, useSyncExternalStore } from "react";
import type { AccountSession } from "../../account/index.ts";
import { AgeStatusCard } from "../../account/age/AgeStatusCard.tsx";
import type { AgeWarden } from "../../account/age/ageWarden.ts";
import { useAgeState } from "../../account/age/pageAge.ts";
import {
  deleteEverything,
  EVERYTHING_ERASED,
  EVERYTHING_FAILED,
  ACCOUNT_DELETED,
  type DeletionStep,
  type RemovalDeps,
} from "../../account/removal/accountRemoval.ts";
import { DeleteAccountDialog } from "../../account/removal/DeleteAccountDialog.tsx";
import {
  ReleaseAllPetsButton,
  pressNetworkNode,
} from "../../companion/index.ts";
import { conversationStore } from "../../conversation/store/sharedStore.ts";
import { HealthPanel } from "../../foundation/diagnostics/HealthPanel.tsx";
import { LabFeed } from "../../foundation/diagnostics/LabFeed.tsx";
import { SystemStatus } from "../../foundation/diagnostics/SystemStatus.tsx";
import { UpdateChannel } from "../../foundation/desktop/UpdateChannel.tsx";
import type { SystemLog } from "../../foundation/diagnostics/systemLog.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { writeClipboardText } from "../../foundation/platform/clipboard.ts";
import {
  getApiUrl,
  publicWebOrigin,
} from "../../foundation/platform/runtime.ts";
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { swarmIndex } from "../../sharing/swarmIndex.ts";
import { AboutBlock } from "./AboutBlock.tsx";
import { SUPPORT_EMAIL } from "./supportSettings.ts";

export const DELETE_EVERYTHING_CONFIRM =
  "Are you sure you want to Delete Everything? This will erase all local data and cloud backups while keeping your login session.";

export interface MaintenanceProps {
  readonly session: AccountSession;
  readonly language: string;
  readonly warden: AgeWarden;
  readonly log: SystemLog;
  readonly administrator: boolean;
  readonly releaseName: string;
  readonly removal: () => RemovalDeps;
  readonly runDiagnostics: () => void;
  readonly calendarCount: () => number;
  readonly forceSync: () => void;
  readonly deleteAccount: (
    progress: (step: DeletionStep) => void,
  ) => Promise<void>;
  readonly signInAgain: (password: string) => Promise<void>;
  readonly onAccountDeleted: () => void;
  readonly closeSettings: () => void;
}

const copy = async (text: string, done: string) => {
  try {
    await writeClipboardText(text);
    notices.show({ kind: "success", text: done, icon: "📋" });
  } catch (error) {
    notices.show({
      kind: "error",
      text: error instanceof Error ? error.message : String(error),
    });
  }
};

export default function MaintenanceTab(props: MaintenanceProps) {
  const { session } = props;
  const user = useSyncExternalStore(
    session.store.subscribe,
    () => session.store.get().user,
  );
  const age = useAgeState(props.warden);
  const [deleting, setDeleting] = useState(false);
  const chats = conversationStore();
  const deletingChats = useSyncExternalStore(
    chats.subscribe,
    () => chats.getState().deleting,
  );
  const [erasing, setErasing] = useState(false);
  const signedIn = user !== null && !user.isAnonymous;
  const name = user
    ? user.displayName || user.email?.split("@")[0] || "Swarm Core"
    : "Unidentified Sandbox Protocol";
  const index = swarmIndex(
    user?.uid,
    user?.email,
    deploymentSettings.administratorEmails,
  );

  const eraseEverything = async () => {
    if (!window.confirm(DELETE_EVERYTHING_CONFIRM)) return;
    setErasing(true);
    try {
      await deleteEverything(props.removal());
      notices.show({ kind: "success", text: EVERYTHING_ERASED });
    } catch (error) {
      console.error("[DANGER] Delete everything error:", error);
      const reason = error instanceof Error ? ` ${error.message}` : "";
      notices.show({ kind: "error", text: `${EVERYTHING_FAILED}${reason}` });
    } finally {
      setErasing(false);
    }
  };

  return (
    <div className="space-y-4">
      <AboutBlock language={props.language} releaseName={props.releaseName} />
      <section aria-label="Protocol Specifications" className="card space-y-2">
        <h3 className="text-sm font-semibold tracking-wide uppercase">
          Protocol Specifications
        </h3>
        <p>
          <strong>Glimmet Den OS</strong>{" "}
          <span className="text-emerald-600">Active</span>
        </p>
        <p className="text-sm">Release Name: {props.releaseName}</p>
        <dl className="space-y-1 text-sm">
          <dt className="text-xs text-slate-500">Entity Protocol Name</dt>
          <dd>{name}</dd>
          <dt className="text-xs text-slate-500">Entity Account UUID</dt>
          <dd className="flex items-center gap-2 font-mono">
            {user?.uid ?? "Sandbox_guest_ID_00"}
            {user ? (
              <button
                type="button"
                className="btn-secondary text-xs"
                onClick={() => void copy(user.uid, "UUID Copied to Clipboard!")}
              >
                Copy
              </button>
            ) : null}
          </dd>
          <dt className="text-xs text-slate-500">Glimmet Swarm Index</dt>
          <dd>
            {user
              ? `You are the #${index}th sovereign glimmet core.`
              : "Sandbox partitions do not occupy registered indexing tracks."}
          </dd>
        </dl>
      </section>
      <UpdateChannel />
      <AgeStatusCard state={age} />
      <SystemStatus
        log={props.log}
        online={() => networkState().online()}
        onNetworkNode={pressNetworkNode}
      />
      <HealthPanel
        fetchHealth={(path, init) => fetch(getApiUrl(path), init)}
        notify={(notice) => void notices.show(notice)}
      />
      <section aria-label="Support & Feedback" className="card space-y-3">
        <h3 className="text-sm font-semibold tracking-wide uppercase">
          Support &amp; Feedback
        </h3>
        <h4 className="font-semibold">Get in Touch</h4>
        <p className="text-sm">
          If you have any issues with the APK, widgets, or need assistance,
          email our support crew.
        </p>
        <p className="flex flex-wrap items-center gap-2">
          <span className="font-mono">{SUPPORT_EMAIL}</span>
          <button
            type="button"
            className="btn-secondary text-xs"
            onClick={() => void copy(SUPPORT_EMAIL, "Support email copied!")}
          >
            Copy
          </button>
          <a className="btn-secondary text-xs" href={`mailto:${SUPPORT_EMAIL}`}>
            Email Us
          </a>
        </p>
        <h4 className="font-semibold">Troubleshooting</h4>
        <button
          type="button"
          className="btn-secondary"
          onClick={props.forceSync}
        >
          Force Sync &amp; Clear Cache
        </button>
        <p className="text-xs">
          System Reset: Use this to wipe stuck internal state and refresh the
          swarm. Note: You will be signed out.
        </p>
        <a
          className="btn-secondary inline-block"
          href={`${publicWebOrigin}/terms`}
          target="_blank"
          rel="noopener noreferrer"
        >
          View Terms of Service Protocols
        </a>
        <p className="text-xs">
          Swarm Directives: Access the formal digital Code of Conduct and device
          interface permissions.
        </p>
      </section>
      {props.administrator ? (
        <LabFeed
          log={props.log}
          onRun={props.runDiagnostics}
          uid={user?.uid ?? null}
          calendarCount={props.calendarCount()}
        />
      ) : null}
      <section
        aria-label="Danger Zone"
        className="card space-y-2 border-red-500"
      >
        <h3 className="text-sm font-semibold tracking-wide text-red-600 uppercase">
          <span aria-hidden="true">🛑 </span>Danger Zone
        </h3>
        <ReleaseAllPetsButton language={props.language} />
        <button
          type="button"
          className="btn-secondary disabled:opacity-60"
          disabled={!user || deletingChats}
          onClick={() => {
            chats.enterSelectionMode();
            props.closeSettings();
          }}
        >
          Delete Selected Chats
        </button>
        <button
          type="button"
          className="btn-secondary disabled:opacity-60"
          disabled={!user || deletingChats}
          onClick={() => void chats.deleteAll()}
        >
          Delete All Chats
        </button>
        <button
          type="button"
          className="btn-secondary disabled:opacity-60"
          disabled={!user || erasing}
          onClick={() => void eraseEverything()}
        >
          {erasing ? "Deleting Everything..." : "Delete Everything"}
        </button>
        <button
          type="button"
          className="rounded bg-red-600 px-3 py-1 font-semibold text-white disabled:opacity-60"
          disabled={!signedIn}
          onClick={() => setDeleting(true)}
        >
          Delete Glimmet Den Account
        </button>
      </section>
      {deleting && user ? (
        <DeleteAccountDialog
          email={user.email}
          canConfirmPassword={user.providerData.some(
            (p) => p.providerId === "password",
          )}
          run={props.deleteAccount}
          signInAgain={props.signInAgain}
          onCancel={() => setDeleting(false)}
          onFailure={(message) =>
            notices.show({ kind: "error", text: message })
          }
          onDone={() => {
            setDeleting(false);
            notices.show({ kind: "success", text: ACCOUNT_DELETED });
            props.onAccountDeleted();
          }}
        />
      ) : null}
    </div>
  );
}
