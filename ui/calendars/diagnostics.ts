/** The calendar lines of the diagnostic report. */
import type { CalendarState } from "./types.ts";

export interface DiagnosticLine {
  readonly level: "info" | "err";
  readonly text: string;
}

export function calendarDiagnostics(
  state: Pick<CalendarState, "accounts" | "failed">,
): DiagnosticLine[] {
  if (state.accounts.length === 0)
    return [{ level: "info", text: "Calendar nodes: 0 active mappings" }];
  return [
    {
      level: "info",
      text: `Calendar nodes: ${state.accounts.length} active mappings`,
    },
    ...state.accounts.map((account): DiagnosticLine => {
      const failed = state.failed.has(account.id);
      return {
        level: failed ? "err" : "info",
        text: `  - ${account.email}: ${failed ? "RECONNECT_REQUIRED" : "SYNCED"}`,
      };
    }),
  ];
}
