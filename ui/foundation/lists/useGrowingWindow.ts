/**
 * A long list drawn a page at a time: the first `page` items at once, the
 * next page whenever the marker after the last drawn item comes near the
 * view. A day with hundreds of entries opens as fast as one with a few.
 */
import { useCallback, useEffect, useRef, useState } from "react";

export function useGrowingWindow(total: number, page = 60) {
  const [shown, setShown] = useState(page);
  const observer = useRef<IntersectionObserver | null>(null);

  useEffect(() => () => observer.current?.disconnect(), []);

  // The marker element's ref: watched while there is more to draw. A new
  // observer for every page, so one that is still near the view after a page
  // was added asks for the next (an observer reports on creation).
  const marker = useCallback(
    (element: Element | null) => {
      observer.current?.disconnect();
      observer.current = null;
      if (!element || typeof IntersectionObserver === "undefined") return;
      observer.current = new IntersectionObserver(
        (entries) => {
          if (entries.some((entry) => entry.isIntersecting)) {
            setShown((count) => count + page);
          }
        },
        { rootMargin: "600px" },
      );
      observer.current.observe(element);
    },
    [page, shown],
  );

  // Without IntersectionObserver (old engines, test DOMs) everything is drawn.
  const limit =
    typeof IntersectionObserver === "undefined"
      ? total
      : Math.min(shown, total);
  return { limit, more: limit < total, marker };
}
