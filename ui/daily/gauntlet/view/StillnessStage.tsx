import { useEffect, useRef, useState } from "react";
import { STILLNESS_SECONDS } from "../stages.ts";

/**
 * Ten seconds without moving the pointer. Movement is checked by a window
 * listener that does one comparison per event and re-renders nothing until
 * it fails; while a failure shows (`failed`), movement is ignored, so a
 * moving pointer fails once per second at most.
 */
export function StillnessStage({
  failed,
  onMoved,
  onPass,
}: {
  failed: boolean;
  onMoved: () => void;
  onPass: () => void;
}) {
  const [left, setLeft] = useState(STILLNESS_SECONDS);
  const armed = useRef(true);
  const callbacks = useRef({ onMoved, onPass });
  callbacks.current = { onMoved, onPass };

  useEffect(() => {
    armed.current = !failed;
  }, [failed]);

  useEffect(() => {
    const onMove = () => {
      if (!armed.current) return;
      armed.current = false;
      setLeft(STILLNESS_SECONDS);
      callbacks.current.onMoved();
    };
    window.addEventListener("pointermove", onMove, { passive: true });
    return () => window.removeEventListener("pointermove", onMove);
  }, []);

  useEffect(() => {
    if (failed) return;
    if (left === 0) {
      callbacks.current.onPass();
      return;
    }
    const timer = setTimeout(() => setLeft((s) => s - 1), 1000);
    return () => clearTimeout(timer);
  }, [left, failed]);

  return (
    <div className="space-y-2 text-center">
      <p
        className="font-mono text-5xl font-bold"
        aria-live="polite"
        data-stillness-left={left}
      >
        {left}s
      </p>
      <p className="text-sm font-bold text-red-400">
        !! DO NOT MOVE A single pixel !!
      </p>
      <p className="text-xs text-slate-400">SENSORS ACTIVE: LOCK CONSOLE</p>
    </div>
  );
}
