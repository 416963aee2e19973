import { Component, type ErrorInfo, type ReactNode } from "react";
import { safeStorage } from "../foundation/storage/safeStorage.ts";
import { translate } from "../foundation/i18n/translate.ts";

interface Props {
  children: ReactNode;
  /** Reloads the page; replaceable so the screen can be exercised without a navigation. */
  reload?: () => void;
}

interface State {
  error: unknown;
  failed: boolean;
}

/** Replaces the whole UI with an English error screen when rendering fails. */
export class ErrorScreen extends Component<Props, State> {
  override state: State = { error: undefined, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("Uncaught error:", error, info.componentStack);
  }

  private reload = () =>
    (this.props.reload ?? (() => window.location.reload()))();

  private clearAndReload = () => {
    safeStorage.clear();
    this.reload();
  };

  override render() {
    if (!this.state.failed) return this.props.children;
    const { error } = this.state;
    const message =
      error instanceof Error && error.message ? error.message : "";
    return (
      <main
        className="grid min-h-screen place-items-center bg-slate-950 p-6 text-slate-100"
        lang="en"
      >
        <div className="w-full max-w-lg space-y-4 rounded-2xl border border-rose-500/40 bg-slate-900 p-6 shadow-xl">
          <h1 className="text-2xl font-bold text-rose-300">
            {translate("something_went_wrong", "en")}
          </h1>
          <p>{translate("unexpected_error", "en")}</p>
          <pre
            className="max-h-48 overflow-auto rounded-lg bg-black/50 p-3 text-sm whitespace-pre-wrap"
            tabIndex={0}
          >
            {message || translate("unknown_error", "en")}
          </pre>
          <div className="flex flex-wrap gap-3">
            <button type="button" className="btn-primary" onClick={this.reload}>
              {translate("reload_app", "en")}
            </button>
            <button
              type="button"
              className="btn-secondary"
              onClick={this.clearAndReload}
            >
              Clear Storage &amp; Retry
            </button>
          </div>
        </div>
      </main>
    );
  }
}
