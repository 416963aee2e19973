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

/** Room left above a prompt brought into view. */
const PROMPT_MARGIN_PX = 8;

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
 * follow the near-the-bottom rule.
 */
export function useAutoScroll(
  scroller: RefObject<HTMLElement | null>,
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
    if (newPrompt && element) {
      // The person's own send: its turn comes into view from wherever they were.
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
    const go = () => {
      const target = scroller.current;
      if (typeof target?.scrollTo !== "function") return;
      target.scrollTo({ top: target.scrollHeight, behavior: move.behavior });
      distance.current = 0;
    };
    if (move.delayMs === 0) {
      go();
      return;
    }
    const timer = setTimeout(go, move.delayMs);
    return () => clearTimeout(timer);
  }, [scroller, conversationKey, messages, typing]);

  const jumpToLatest = useCallback(() => {
    const element = scroller.current;
    if (typeof element?.scrollTo !== "function") return;
    element.scrollTo({ top: element.scrollHeight, behavior: "smooth" });
  }, [scroller]);

  return { away: away && conversationKey !== null, jumpToLatest };
}
