import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { blocksHeight, clipFor, lineHeightOf, type Clip } from "./clipping.ts";

const REMEASURE_MS = 50;

/**
 * Measures the rendered reply: after drawing, again 50 ms later (fonts and
 * images settle) and whenever it resizes.
 */
export function useClip<T extends HTMLElement>(
  content: string,
): [RefObject<T | null>, Clip] {
  const ref = useRef<T>(null);
  const [clip, setClip] = useState<Clip>({ clipped: false, heightPx: 0 });

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => {
      const next = clipFor(blocksHeight(element), lineHeightOf(element));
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
