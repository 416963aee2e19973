import { fill, shownText, translator } from "../i18n/translate.ts";
import type { UpdateFlow, UpdateFlowState } from "./updateFlow.ts";
import { onDesktopHost, pageUpdateFlow, useUpdateFlow } from "./pageUpdates.ts";
import { Spinner } from "./Spinner.tsx";

type Translate = ReturnType<typeof translator>;

function statusLine(
  { status, info, percent }: UpdateFlowState,
  t: Translate,
): string {
  switch (status) {
    case "checking":
      return t("update_checking");
    case "upToDate":
      return t("update_up_to_date");
    case "available":
      return info
        ? fill(t("update_version_available"), { version: info.version })
        : t("update_up_to_date");
    case "downloading":
      return percent === null
        ? t("update_downloading_short")
        : fill(t("update_downloading_percent"), { percent });
    case "installing":
      return t("update_installing_short");
    case "error":
      return t("update_check_unavailable");
    case "idle":
      return t("update_idle");
  }
}

function detailLine(
  { error, info }: UpdateFlowState,
  t: Translate,
  language: string,
): string {
  if (error) return shownText(error, language);
  if (info)
    return fill(t("update_installed_latest"), {
      current: info.currentVersion,
      latest: info.version,
    });
  return t("update_channel_note");
}

/**
 * "Desktop Update Channel" in the maintenance section: where the update
 * stands, "View Update" for a found release and the manual check. Shown only
 * in the desktop host.
 */
export function UpdateChannel({
  language,
  flow = pageUpdateFlow(),
}: {
  language: string;
  flow?: UpdateFlow;
}) {
  const t = translator(language);
  const state = useUpdateFlow(flow);
  if (!onDesktopHost()) return null;
  const { status } = state;
  const working =
    status === "checking" ||
    status === "downloading" ||
    status === "installing";

  return (
    <section
      aria-label={t("update_channel")}
      aria-busy={working}
      className="card space-y-2"
    >
      <h3 className="flex items-center gap-2 text-sm font-semibold tracking-wide uppercase">
        {t("update_channel")}
        {working ? <Spinner /> : null}
      </h3>
      <p role="status" className="font-medium">
        {statusLine(state, t)}
      </p>
      <p
        className={
          state.error
            ? "text-sm text-red-600 dark:text-red-400"
            : "text-sm text-slate-600 dark:text-slate-300"
        }
      >
        {detailLine(state, t, language)}
      </p>
      <div className="flex flex-wrap gap-2">
        {status === "available" && state.info ? (
          <button
            type="button"
            className="btn-primary"
            onClick={flow.openDialog}
          >
            {t("update_view")}
          </button>
        ) : null}
        <button
          type="button"
          className="btn-secondary"
          disabled={working}
          onClick={() => void flow.check("manual")}
        >
          {t("update_check")}
        </button>
      </div>
    </section>
  );
}
