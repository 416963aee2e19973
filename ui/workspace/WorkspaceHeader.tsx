import { fill, translator } from "../foundation/i18n/translate.ts";
import { deploymentSettings } from "../foundation/settings/deployment.ts";
import "./workspaceHeader.css";
import {
  QUOTA_BADGE,
  QUOTA_BADGE_TOOLTIP,
} from "../conversation/store/types.ts";

const badge =
  "rounded-full px-2 py-0.5 text-xs font-semibold whitespace-nowrap";

/** The bar above the conversation: sidebar, Ghost mode, sharing and sync state. */
export function WorkspaceHeader(props: {
  language: string;
  title: string;
  sidebarOpen: boolean;
  onToggleSidebar: () => void;
  /** The companions' revolt locks the sidebar. */
  sidebarDisabled?: boolean;
  /** A conversation is open or Ghost mode is on. */
  conversationShown: boolean;
  temporary: boolean;
  onToggleTemporary: () => void;
  onShareBox?: (() => void) | undefined;
  cloudOnline: boolean;
  quotaExceeded: boolean;
  /** The daily page's button: shown when the workspace has the page. */
  daily?: {
    readonly open: boolean;
    /** Raised on every press; each one restarts the button's glow. */
    readonly presses: number;
    readonly onOpen: () => void;
  };
}) {
  const t = translator(props.language);
  return (
    <div className="flex items-center gap-2 border-b border-slate-200 px-4 py-2 dark:border-slate-800">
      <button
        type="button"
        className="btn-secondary"
        aria-label={
          props.sidebarOpen ? "Hide conversations" : "Show conversations"
        }
        aria-expanded={props.sidebarOpen}
        disabled={props.sidebarDisabled === true}
        onClick={props.onToggleSidebar}
      >
        ☰
      </button>
      <h2 className="min-w-0 flex-1 truncate font-semibold">{props.title}</h2>
      {props.cloudOnline ? null : (
        <span
          className={`${badge} bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-200`}
          title={fill(t("header_offline_tooltip"), {
            name: deploymentSettings.accountServiceName,
          })}
        >
          {t("offline_mode_exclusive")}
        </span>
      )}
      {props.quotaExceeded ? (
        <span
          className={`${badge} bg-red-100 text-red-800 dark:bg-red-950 dark:text-red-200`}
          title={QUOTA_BADGE_TOOLTIP}
        >
          {QUOTA_BADGE}
        </span>
      ) : null}
      {props.conversationShown ? (
        <button
          type="button"
          className="btn-secondary"
          onClick={() => props.onShareBox?.()}
        >
          {t("share_box")}
        </button>
      ) : (
        <span
          className={`${badge} bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200`}
        >
          {t("cloud_sync_active")}
        </span>
      )}
      {props.daily ? (
        <button
          key={props.daily.presses}
          type="button"
          className={`btn-secondary ${props.daily.presses > 0 ? "daily-button-glow" : ""}`}
          aria-pressed={props.daily.open}
          aria-keyshortcuts="Alt+D"
          title={t("header_daily_tooltip")}
          onClick={props.daily.onOpen}
        >
          {t("nav_daily")}
        </button>
      ) : null}
      <button
        type="button"
        className="btn-secondary"
        title={t("header_ghost_tooltip")}
        aria-pressed={props.temporary}
        onClick={props.onToggleTemporary}
      >
        {props.temporary
          ? t("workspace_detective_active")
          : t("workspace_ghost")}
      </button>
    </div>
  );
}
