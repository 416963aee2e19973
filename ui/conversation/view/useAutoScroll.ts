import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type RefObject,
} from "react";
import { NEAR_BOTTOM_PX, scrollMove } from "./scrolling.ts";
import type { ShownMessage } from "./viewTypes.ts";
import { PROMPT_MARGIN_PX, type ConversationScroll } from "./WindowedTurns.tsx";

function lastUserMessage(messages: readonly ShownMessage[]): string | null {
  for (let i = messages.length - 1; i >= 0; i -= 1)
    if (messages[i]!.role === "user") return messages[i]!.id;
  return null;
}

export interface AutoScroll {
  /** The view is scrolled away from the latest messages. */
  readonly away: boolean;
  /** Scrolls to the latest messages. */
  jumpToLatest(): void;
}

/**
 * Keeps the conversation at its bottom while the person is there, jumps
 * there when another conversation opens, and brings a newly sent prompt
 * into view wherever the person had scrolled to; replies arriving after it
 * follow the near-the-bottom rule. With `list` (the drawn list's commands)
 * the targets need not be drawn yet.
 */
export function useAutoScroll(
  scroller: RefObject<HTMLElement | null>,
  list: RefObject<ConversationScroll | null>,
  state: {
    conversationKey: string | null;
    messages: readonly ShownMessage[];
    typing: boolean;
  },
): AutoScroll {
  // Distance from the bottom as the person last left it, before new content.
  const distance = useRef(0);
  const shownKey = useRef<string | null>(null);
  const shownPrompt = useRef<string | null>(null);
  const [away, setAway] = useState(false);

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onScroll = () => {
      distance.current =
        element.scrollHeight - element.scrollTop - element.clientHeight;
      setAway(distance.current >= NEAR_BOTTOM_PX);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    return () => element.removeEventListener("scroll", onScroll);
  }, [scroller]);

  const { conversationKey, messages, typing } = state;
  useLayoutEffect(() => {
    // A newly opened conversation counts as changed until its list arrives.
    const changed = shownKey.current !== conversationKey;
    const prompt = lastUserMessage(messages);
    const newPrompt =
      !changed && prompt !== null && prompt !== shownPrompt.current;
    if (messages.length > 0 || conversationKey === null) {
      shownKey.current = conversationKey;
      shownPrompt.current = prompt;
    }
    const element = scroller.current;
    // The person's own send: its turn comes into view from wherever they were.
    if (newPrompt && list.current?.toGroup(prompt)) return;
    if (newPrompt && element) {
      const target = element.querySelector<HTMLElement>(
        `[data-user-message="${CSS.escape(prompt)}"]`,
      );
      if (target && typeof element.scrollTo === "function") {
        const top =
          element.scrollTop +
          target.getBoundingClientRect().top -
          element.getBoundingClientRect().top -
          PROMPT_MARGIN_PX;
        element.scrollTo({ top, behavior: "instant" });
        return;
      }
    }
    const move = scrollMove({
      conversationOpen: conversationKey !== null,
      listLength: messages.length,
      typing,
      onlyOneUserMessage: messages.length === 1 && messages[0]!.role === "user",
      distanceFromBottomPx: distance.current,
      conversationChanged: changed,
    });
    if (!move) return;
    const go = (behavior: "smooth" | "instant") => {
      toEnd(scroller.current, list.current, behavior);
      distance.current = 0;
    };
    if (move.delayMs === 0) {
      go(move.behavior);
      return;
    }
    // Another conversation opens at its bottom at once, so its first turns
    // are never drawn on the way; the later smooth move only settles it.
    if (changed) go("instant");
    const timer = setTimeout(() => go(move.behavior), move.delayMs);
    return () => clearTimeout(timer);
  }, [scroller, list, conversationKey, messages, typing]);

  const jumpToLatest = useCallback(
    () => toEnd(scroller.current, list.current, "smooth"),
    [scroller, list],
  );

  return { away: away && conversationKey !== null, jumpToLatest };
}

function toEnd(
  element: HTMLElement | null,
  list: ConversationScroll | null,
  behavior: "smooth" | "instant",
) {
  if (list) return list.toEnd(behavior);
  if (typeof element?.scrollTo !== "function") return;
  element.scrollTo({ top: element.scrollHeight, behavior });
}
