import { useCallback, useEffect, useRef, useState } from "react";

/**
 * Prompts sent while a turn is still running wait their turn here and go
 * out one after another once the running turn is done; the composer is free
 * for the next prompt meanwhile. An entry is whatever the caller queues (a
 * prompt, with its file).
 */
export function useQueuedPrompts<Entry>(send: {
  /** A send or retry is running. */
  readonly typing: boolean;
  /** Sends one entry; resolves when its turn is done. */
  readonly sendPrompt: (entry: Entry) => Promise<void>;
}): {
  readonly queued: readonly Entry[];
  queue(entry: Entry): void;
  /** Takes every waiting entry back (a stop), oldest first. */
  takeBack(): Entry[];
} {
  const [queued, setQueued] = useState<readonly Entry[]>([]);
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
    (entry: Entry) => setQueued((now) => [...now, entry]),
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
