import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { boundedCache } from "./boundedCache.ts";
import { blocksHeight, clipFor, lineHeightOf, type Clip } from "./clipping.ts";

const REMEASURE_MS = 50;
const UNCLIPPED: Clip = { clipped: false, heightPx: 0 };

// The last measure of each text: a reply drawn again (scrolled back into
// view) starts at its measured height instead of growing and shrinking.
const measured = boundedCache<Clip>(1_000_000, (key) => key.length);

/**
 * Measures the rendered reply: after drawing, again 50 ms later (fonts and
 * images settle) and whenever it resizes.
 */
export function useClip<T extends HTMLElement>(
  content: string,
): [RefObject<T | null>, Clip] {
  const ref = useRef<T>(null);
  const [clip, setClip] = useState<Clip>(
    () => measured.get(content) ?? UNCLIPPED,
  );

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => {
      const next = clipFor(blocksHeight(element), lineHeightOf(element));
      measured.set(content, next);
      setClip((now) =>
        now.clipped === next.clipped && now.heightPx === next.heightPx
          ? now
          : next,
      );
    };
    measure();
    const timer = setTimeout(measure, REMEASURE_MS);
    const observer =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(measure)
        : undefined;
    observer?.observe(element);
    return () => {
      clearTimeout(timer);
      observer?.disconnect();
    };
  }, [content]);

  return [ref, clip];
}
