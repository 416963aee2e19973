/** The gauntlet's game state and how each event changes it. */
import { LAST_STAGE } from "./stages.ts";

export type GauntletStatus = "idle" | "fail" | "complete";

export interface GauntletState {
  readonly open: boolean;
  readonly stage: number;
  readonly status: GauntletStatus;
  readonly seed: number;
  readonly evasions: number;
  readonly selection: ReadonlySet<number>;
}

export type GauntletEvent =
  | { readonly type: "open"; readonly seed: number }
  | { readonly type: "close" }
  | { readonly type: "pass" }
  | { readonly type: "fail" }
  | { readonly type: "recover" }
  | { readonly type: "evade" }
  | { readonly type: "toggleCell"; readonly cell: number }
  | { readonly type: "clearSelection" };

export const CLOSED: GauntletState = {
  open: false,
  stage: 0,
  status: "idle",
  seed: 0,
  evasions: 0,
  selection: new Set(),
};

export function gauntletStep(
  state: GauntletState,
  event: GauntletEvent,
): GauntletState {
  switch (event.type) {
    case "open":
      return { ...CLOSED, open: true, seed: event.seed };
    case "close":
      return { ...CLOSED, seed: state.seed };
    case "pass":
      if (!state.open || state.status === "complete") return state;
      return state.stage < LAST_STAGE
        ? {
            ...state,
            stage: state.stage + 1,
            status: "idle",
            evasions: 0,
            selection: new Set(),
          }
        : { ...state, status: "complete" };
    case "fail":
      return state.open && state.status !== "complete"
        ? { ...state, status: "fail" }
        : state;
    case "recover":
      return state.status === "fail" ? { ...state, status: "idle" } : state;
    case "evade":
      return { ...state, evasions: state.evasions + 1 };
    case "toggleCell": {
      const selection = new Set(state.selection);
      if (selection.has(event.cell)) selection.delete(event.cell);
      else selection.add(event.cell);
      return { ...state, selection };
    }
    case "clearSelection":
      return { ...state, selection: new Set() };
  }
}
