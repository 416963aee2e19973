import { useEffect, useRef } from "react";
import { stateTraceChanged, type StateTrace } from "./globalErrors.ts";

export const STATE_TRACE_LABEL = "[DANGER] [State Trace]";

/**
 * Logs the workspace's key state once at first and again whenever one of
 * its values changes, so a report of a stuck screen carries the path that
 * led there.
 */
export function useStateTrace(
  trace: StateTrace,
  log: (label: string, record: StateTrace) => void = (label, record) =>
    console.log(label, record),
): void {
  const previous = useRef<StateTrace | undefined>(undefined);
  const {
    activeChatId,
    chatsCount,
    petsCount,
    isGenerating,
    isTyping,
    selectedChatsCount,
  } = trace;
  useEffect(() => {
    const next: StateTrace = {
      activeChatId,
      chatsCount,
      petsCount,
      isGenerating,
      isTyping,
      selectedChatsCount,
    };
    if (!stateTraceChanged(previous.current, next)) return;
    previous.current = next;
    log(STATE_TRACE_LABEL, next);
  }, [
    activeChatId,
    chatsCount,
    petsCount,
    isGenerating,
    isTyping,
    selectedChatsCount,
    log,
  ]);
}
