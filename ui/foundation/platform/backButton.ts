/**
 * The mobile back button: each press closes the first open thing in a fixed
 * order. Whoever owns a thing registers a handler for its step while
 * mounted; a handler answers false when it has nothing to do, and the press
 * moves on to the next step in the order.
 */
import { useEffect, useRef } from "react";

/** The order in which one press looks for something to close. */
export const BACK_ORDER = [
  "exitConfirm",
  "accountDeletion",
  "identityCard",
  "discovery",
  "birthday",
  "attachmentMenu",
  "chatSelection",
  "badgeFolder",
  "revoltAlert",
  "blockingDialog", // the age or first-start device dialog: asks to exit
  "onboarding",
  "badgesTutorial",
  "calendarInput",
  "sidebar",
  "daily",
  "appPath",
  "workspaceView", // settings, conversation, tab, temporary mode
  "exit",
] as const;

export type BackStep = (typeof BACK_ORDER)[number];

/**
 * Does the step's work and answers true, or answers false when it has none.
 * Every handler of a step runs (one thing may be shared by several owners).
 */
export type BackHandler = () => boolean;

export class BackButton {
  private readonly steps = new Map<BackStep, Set<BackHandler>>();

  /** Registers `handler` for `step`; the returned function removes it. */
  register(step: BackStep, handler: BackHandler): () => void {
    let handlers = this.steps.get(step);
    if (!handlers) this.steps.set(step, (handlers = new Set()));
    handlers.add(handler);
    return () => void handlers.delete(handler);
  }

  /** One press: runs the first step that has work; names it, if any. */
  press(): BackStep | undefined {
    for (const step of BACK_ORDER) {
      let worked = false;
      for (const handler of [...(this.steps.get(step) ?? [])]) {
        if (handler()) worked = true;
      }
      if (worked) return step;
    }
    return undefined;
  }
}

/** The page's back button, shared by every part that can be closed. */
export const pageBackButton = new BackButton();

/** Registers `handler` for `step` while the calling component is mounted. */
export function useBackStep(
  step: BackStep,
  handler: BackHandler,
  button: BackButton = pageBackButton,
): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(
    () => button.register(step, () => latest.current()),
    [step, button],
  );
}
