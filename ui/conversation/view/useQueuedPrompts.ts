import { useCallback, useEffect, useRef, useState } from "react";

/**
 * Prompts sent while a turn is still running wait their turn here and go
 * out one after another once the running turn is done; the composer is free
 * for the next prompt meanwhile.
 */
export function useQueuedPrompts(send: {
  /** A send or retry is running. */
  readonly typing: boolean;
  /** Sends one prompt (as manual input); resolves when its turn is done. */
  readonly sendPrompt: (prompt: string) => Promise<void>;
}): {
  readonly queued: readonly string[];
  queue(prompt: string): void;
  /** Takes every waiting prompt back (a stop), oldest first. */
  takeBack(): string[];
} {
  const [queued, setQueued] = useState<readonly string[]>([]);
  const shown = useRef(queued);
  shown.current = queued;
  const sending = useRef(false);
  const latest = useRef(send.sendPrompt);
  latest.current = send.sendPrompt;

  useEffect(() => {
    if (send.typing || sending.current || queued.length === 0) return;
    const [next, ...rest] = queued;
    sending.current = true;
    setQueued(rest);
    void latest.current(next!).finally(() => {
      sending.current = false;
      // The queue may have grown meanwhile: look again.
      setQueued((now) => [...now]);
    });
  }, [send.typing, queued]);

  const queue = useCallback(
    (prompt: string) => setQueued((now) => [...now, prompt]),
    [],
  );
  const takeBack = useCallback(() => {
    const taken = [...shown.current];
    shown.current = [];
    setQueued([]);
    return taken;
  }, []);
  return { queued, queue, takeBack };
}
