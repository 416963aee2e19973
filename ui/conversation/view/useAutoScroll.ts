import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { scrollMove } from "./scrolling.ts";
import type { ShownMessage } from "./viewTypes.ts";

/**
 * Keeps the conversation at its bottom while the user is there, and jumps
 * there when another conversation opens or the first prompt goes out.
 */
export function useAutoScroll(
  scroller: RefObject<HTMLElement | null>,
  state: {
    conversationKey: string | null;
    messages: readonly ShownMessage[];
    typing: boolean;
  },
): void {
  // Distance from the bottom as the user last left it, before new content.
  const distance = useRef(0);
  const shownKey = useRef<string | null>(null);

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onScroll = () => {
      distance.current =
        element.scrollHeight - element.scrollTop - element.clientHeight;
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    return () => element.removeEventListener("scroll", onScroll);
  }, [scroller]);

  const { conversationKey, messages, typing } = state;
  useLayoutEffect(() => {
    // A newly opened conversation counts as changed until its list arrives.
    const changed = shownKey.current !== conversationKey;
    if (messages.length > 0 || conversationKey === null) {
      shownKey.current = conversationKey;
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
    const go = () => {
      const element = scroller.current;
      if (typeof element?.scrollTo !== "function") return;
      element.scrollTo({ top: element.scrollHeight, behavior: move.behavior });
      distance.current = 0;
    };
    if (move.delayMs === 0) {
      go();
      return;
    }
    const timer = setTimeout(go, move.delayMs);
    return () => clearTimeout(timer);
  }, [scroller, conversationKey, messages, typing]);
}
