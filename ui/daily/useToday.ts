import { useEffect, useState } from "react";

/**
 * The current moment, renewed at each local midnight so an open page moves
 * on to the next day.
 */
export function useToday(clock: () => Date = () => new Date()): Date {
  const [now, setNow] = useState(clock);
  useEffect(() => {
    const next = new Date(now);
    next.setHours(24, 0, 0, 0);
    const timer = setTimeout(
      () => setNow(clock()),
      Math.max(1000, next.getTime() - now.getTime()),
    );
    return () => clearTimeout(timer);
  }, [now]); // eslint-disable-line react-hooks/exhaustive-deps
  return now;
}
