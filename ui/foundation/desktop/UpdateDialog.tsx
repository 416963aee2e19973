import { useId } from "react";
import { shownText, translator } from "../i18n/translate.ts";
import { isBusy, type UpdateFlow } from "./updateFlow.ts";
import { useUpdateFlow } from "./pageUpdates.ts";
import { Spinner } from "./Spinner.tsx";

/** Drawn at this width while the download's size is unknown. */
const UNKNOWN_PERCENT_WIDTH = 8;

/**
 * "Desktop Update Available": the versions, the release notes, the
 * download's progress and "Download and Install". Nothing can close it
 * while the release is being downloaded or installed.
 */
export function UpdateDialog({
  flow,
  language,
}: {
  flow: UpdateFlow;
  language: string;
}) {
  const t = translator(language);
  const state = useUpdateFlow(flow);
  const ids = { title: useId(), notes: useId() };
  const { info, status, percent, error } = state;
  if (!state.dialogOpen || !info) return null;
  const busy = isBusy(status);
  const shownPercent = percent === null ? "" : ` ${percent}%`;

  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={ids.title}
        className="card relative w-full max-w-md space-y-3"
      >
        <button
          type="button"
          className="absolute top-3 right-3 rounded px-2 text-lg disabled:cursor-not-allowed disabled:opacity-50"
          aria-label={t("update_dialog_close")}
          disabled={busy}
          onClick={flow.closeDialog}
        >
          ×
        </button>
        <h2 id={ids.title} className="text-xl font-bold">
          {t("update_available_title")}
        </h2>
        <p className="font-mono text-sm">
          v{info.currentVersion} → v{info.version}
        </p>
        {info.releaseNotes ? (
          <section
            aria-labelledby={ids.notes}
            className="max-h-48 overflow-y-auto rounded-lg bg-slate-100 p-3 text-sm dark:bg-slate-800"
          >
            <h3 id={ids.notes} className="font-semibold">
              {t("update_release_notes")}
            </h3>
            <p className="whitespace-pre-line">{info.releaseNotes}</p>
          </section>
        ) : null}
        {busy ? (
          <div className="space-y-1">
            <p role="status" className="text-sm">
              {status === "downloading"
                ? t("update_downloading")
                : t("update_installing")}
              {shownPercent}
            </p>
            <div
              role="progressbar"
              aria-label={t("update_progress")}
              aria-valuemin={0}
              aria-valuemax={100}
              {...(percent === null ? {} : { "aria-valuenow": percent })}
              className="h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700"
            >
              <div
                className="h-full bg-indigo-600 transition-[width]"
                style={{ width: `${percent ?? UNKNOWN_PERCENT_WIDTH}%` }}
              />
            </div>
          </div>
        ) : null}
        {error ? (
          <p role="alert" className="text-sm text-red-600 dark:text-red-400">
            {shownText(error, language)}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            className="btn-secondary"
            disabled={busy}
            onClick={flow.closeDialog}
          >
            {t("update_later")}
          </button>
          <button
            type="button"
            className="btn-primary"
            disabled={busy}
            onClick={() => void flow.install()}
          >
            {busy ? (
              <>
                <Spinner /> {t("update_updating")}
              </>
            ) : (
              t("update_download_install")
            )}
          </button>
        </div>
      </div>
    </div>
  );
}
