import { useCallback, useEffect, useRef, useState } from "react";

const GLOW_MS = 250;

/** A glow that flashes twice (on, off, on, off) each time `flash` is called. */
export function useGlow(): [boolean, () => void] {
  const [on, setOn] = useState(false);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const clear = () => {
    for (const timer of timers.current) clearTimeout(timer);
    timers.current = [];
  };
  useEffect(() => clear, []);
  const flash = useCallback(() => {
    clear();
    setOn(true);
    timers.current = [1, 2, 3].map((step) =>
      setTimeout(() => setOn(step % 2 === 0), step * GLOW_MS),
    );
  }, []);
  return [on, flash];
}
