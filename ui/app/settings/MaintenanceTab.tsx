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
  type DeletionStep,
  type RemovalDeps,
} from "../../account/removal/accountRemoval.ts";
import { DeleteAccountDialog } from "../../account/removal/DeleteAccountDialog.tsx";
import { removalText } from "../../account/removal/removalTexts.ts";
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
import { fill, translator } from "../../foundation/i18n/translate.ts";
import { localText, notices } from "../../foundation/notices/notices.ts";
import { writeClipboardText } from "../../foundation/platform/clipboard.ts";
import {
  getApiUrl,
  publicWebOrigin,
} from "../../foundation/platform/runtime.ts";
import { deploymentSettings } from "../../foundation/settings/deployment.ts";
import { swarmIndex } from "../../sharing/swarmIndex.ts";
import { AboutBlock } from "./AboutBlock.tsx";
import { SUPPORT_EMAIL } from "./supportSettings.ts";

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
  const t = translator(props.language);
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
    if (!window.confirm(t("removal_delete_everything_confirm"))) return;
    setErasing(true);
    try {
      await deleteEverything(props.removal());
      notices.show({
        kind: "success",
        ...localText("removal_everything_erased"),
      });
    } catch (error) {
      console.error("[DANGER] Delete everything error:", error);
      const reason = error instanceof Error ? ` ${error.message}` : "";
      notices.show({
        kind: "error",
        text: `${t("removal_everything_failed")}${reason}`,
      });
    } finally {
      setErasing(false);
    }
  };

  return (
    <div className="space-y-4">
      <AboutBlock language={props.language} releaseName={props.releaseName} />
      <section aria-label={t("protocol_specs")} className="card space-y-2">
        <h3 className="text-sm font-semibold tracking-wide uppercase">
          {t("protocol_specs")}
        </h3>
        <p>
          <strong>{t("glimmet_den_os")}</strong>{" "}
          <span className="text-emerald-600">{t("active")}</span>
        </p>
        <p className="text-sm">
          {fill(t("release_name"), { name: props.releaseName })}
        </p>
        <dl className="space-y-1 text-sm">
          <dt className="text-xs text-slate-500">
            {t("entity_protocol_name")}
          </dt>
          <dd>{name}</dd>
          <dt className="text-xs text-slate-500">{t("entity_account_uuid")}</dt>
          <dd className="flex items-center gap-2 font-mono">
            {user?.uid ?? "Sandbox_guest_ID_00"}
            {user ? (
              <button
                type="button"
                className="btn-secondary text-xs"
                onClick={() => void copy(user.uid, t("uuid_copied"))}
              >
                {t("copy_btn")}
              </button>
            ) : null}
          </dd>
          <dt className="text-xs text-slate-500">{t("glimmet_swarm_index")}</dt>
          <dd>
            {user
              ? `You are the #${index}th sovereign glimmet core.`
              : "Sandbox partitions do not occupy registered indexing tracks."}
          </dd>
        </dl>
      </section>
      <UpdateChannel language={props.language} />
      <AgeStatusCard state={age} language={props.language} />
      <SystemStatus
        language={props.language}
        log={props.log}
        online={() => networkState().online()}
        onNetworkNode={pressNetworkNode}
      />
      <HealthPanel
        language={props.language}
        fetchHealth={(path, init) => fetch(getApiUrl(path), init)}
        notify={(notice) => void notices.show(notice)}
      />
      <section aria-label={t("support_feedback")} className="card space-y-3">
        <h3 className="text-sm font-semibold tracking-wide uppercase">
          {t("support_feedback")}
        </h3>
        <h4 className="font-semibold">{t("get_in_touch")}</h4>
        <p className="text-sm">{t("get_in_touch_desc")}</p>
        <p className="flex flex-wrap items-center gap-2">
          <span className="font-mono">{SUPPORT_EMAIL}</span>
          <button
            type="button"
            className="btn-secondary text-xs"
            onClick={() => void copy(SUPPORT_EMAIL, "Support email copied!")}
          >
            {t("copy_btn")}
          </button>
          <a className="btn-secondary text-xs" href={`mailto:${SUPPORT_EMAIL}`}>
            Email Us
          </a>
        </p>
        <h4 className="font-semibold">{t("troubleshooting")}</h4>
        <button
          type="button"
          className="btn-secondary"
          onClick={props.forceSync}
        >
          {t("force_sync")}
        </button>
        <p className="text-xs">{t("sys_reset")}</p>
        <a
          className="btn-secondary inline-block"
          href={`${publicWebOrigin}/terms`}
          target="_blank"
          rel="noopener noreferrer"
        >
          {t("view_terms")}
        </a>
        <p className="text-xs">{t("swarm_directives")}</p>
      </section>
      {props.administrator ? (
        <LabFeed
          log={props.log}
          onRun={props.runDiagnostics}
          uid={user?.uid ?? null}
          calendarCount={props.calendarCount()}
          language={props.language}
        />
      ) : null}
      <section
        aria-label={t("danger_zone")}
        className="card space-y-2 border-red-500"
      >
        <h3 className="text-sm font-semibold tracking-wide text-red-600 uppercase">
          <span aria-hidden="true">🛑 </span>
          {t("danger_zone")}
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
          {t("delete_selected")}
        </button>
        <button
          type="button"
          className="btn-secondary disabled:opacity-60"
          disabled={!user || deletingChats}
          onClick={() => void chats.deleteAll()}
        >
          {t("clear_all_chats")}
        </button>
        <button
          type="button"
          className="btn-secondary disabled:opacity-60"
          disabled={!user || erasing}
          onClick={() => void eraseEverything()}
        >
          {erasing
            ? t("removal_deleting_everything")
            : t("removal_delete_everything")}
        </button>
        <button
          type="button"
          className="rounded bg-red-600 px-3 py-1 font-semibold text-white disabled:opacity-60"
          disabled={!signedIn}
          onClick={() => setDeleting(true)}
        >
          {t("removal_title")}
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
            notices.show({
              kind: "error",
              text: removalText(message, props.language),
            })
          }
          language={props.language}
          onDone={() => {
            setDeleting(false);
            notices.show({
              kind: "success",
              ...localText("removal_account_deleted"),
            });
            props.onAccountDeleted();
          }}
        />
      ) : null}
    </div>
  );
}
