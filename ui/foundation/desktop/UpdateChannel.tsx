import type { UpdateFlow, UpdateFlowState } from "./updateFlow.ts";
import { onDesktopHost, pageUpdateFlow, useUpdateFlow } from "./pageUpdates.ts";
import { Spinner } from "./Spinner.tsx";

function statusLine({ status, info, percent }: UpdateFlowState): string {
  switch (status) {
    case "checking":
      return "Checking…";
    case "upToDate":
      return "Up to date";
    case "available":
      return info ? `Version ${info.version} available` : "Up to date";
    case "downloading":
      return percent === null ? "Downloading…" : `Downloading · ${percent}%`;
    case "installing":
      return "Installing…";
    case "error":
      return "Update check unavailable";
    case "idle":
      return "The Glimmet Den for Windows";
  }
}

function detailLine({ error, info }: UpdateFlowState): string {
  if (error) return error;
  if (info)
    return `Installed v${info.currentVersion} · Latest v${info.version}`;
  return "Check the signed Quorvel desktop release channel.";
}

/**
 * "Desktop Update Channel" in the maintenance section: where the update
 * stands, "View Update" for a found release and the manual check. Shown only
 * in the desktop host.
 */
export function UpdateChannel({
  flow = pageUpdateFlow(),
}: {
  flow?: UpdateFlow;
}) {
  const state = useUpdateFlow(flow);
  if (!onDesktopHost()) return null;
  const { status } = state;
  const working =
    status === "checking" ||
    status === "downloading" ||
    status === "installing";

  return (
    <section
      aria-label="Desktop Update Channel"
      aria-busy={working}
      className="card space-y-2"
    >
      <h3 className="flex items-center gap-2 text-sm font-semibold tracking-wide uppercase">
        Desktop Update Channel
        {working ? <Spinner /> : null}
      </h3>
      <p role="status" className="font-medium">
        {statusLine(state)}
      </p>
      <p
        className={
          state.error
            ? "text-sm text-red-600 dark:text-red-400"
            : "text-sm text-slate-600 dark:text-slate-300"
        }
      >
        {detailLine(state)}
      </p>
      <div className="flex flex-wrap gap-2">
        {status === "available" && state.info ? (
          <button
            type="button"
            className="btn-primary"
            onClick={flow.openDialog}
          >
            View Update
          </button>
        ) : null}
        <button
          type="button"
          className="btn-secondary"
          disabled={working}
          onClick={() => void flow.check("manual")}
        >
          Check for Updates
        </button>
      </div>
    </section>
  );
}
