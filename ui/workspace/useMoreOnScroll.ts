import { useCallback, useEffect, useRef } from "react";

/**
 * A ref for an element at the end of a scrolled list: `more` runs whenever
 * that element comes into view (or stands in view when it is mounted, so a
 * page that does not fill the list asks for the next one at once).
 */
export function useMoreOnScroll(more: () => void) {
  const latest = useRef(more);
  useEffect(() => {
    latest.current = more;
  });
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => () => observer.current?.disconnect(), []);
  return useCallback((element: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!element || typeof IntersectionObserver === "undefined") return;
    observer.current = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) latest.current();
      },
      // Start loading a little before the end is reached.
      { root: element.parentElement, rootMargin: "0px 0px 240px 0px" },
    );
    observer.current.observe(element);
  }, []);
}
