/** When the conversation scrolls itself to the bottom, and how. */

export const NEAR_BOTTOM_PX = 150;
export const CHANGED_CONVERSATION_DELAY_MS = 50;

export interface ScrollSituation {
  readonly conversationOpen: boolean;
  readonly listLength: number;
  readonly typing: boolean;
  /** The list is exactly one user message (the first prompt just went out). */
  readonly onlyOneUserMessage: boolean;
  /** Distance from the bottom before the change was drawn. */
  readonly distanceFromBottomPx: number;
  readonly conversationChanged: boolean;
}

export interface ScrollMove {
  readonly delayMs: number;
  readonly behavior: "smooth" | "instant";
}

export function scrollMove(situation: ScrollSituation): ScrollMove | null {
  if (!situation.conversationOpen) return null;
  if (situation.listLength === 0 && !situation.typing) return null;
  if (situation.conversationChanged) {
    return { delayMs: CHANGED_CONVERSATION_DELAY_MS, behavior: "smooth" };
  }
  if (
    situation.distanceFromBottomPx < NEAR_BOTTOM_PX ||
    situation.onlyOneUserMessage
  ) {
    return { delayMs: 0, behavior: situation.typing ? "instant" : "smooth" };
  }
  return null;
}
