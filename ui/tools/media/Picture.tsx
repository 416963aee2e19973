/**
 * A picture from outside addresses, tried in order: each that fails to load
 * gives way to the next, and when none is left (or none is a web address)
 * the fallback is drawn instead.
 */
import { useState, type ReactNode } from "react";
import { webAddress } from "./links.ts";

export interface PictureProps {
  readonly sources: readonly (string | null | undefined)[];
  readonly alt: string;
  readonly className?: string;
  readonly fallback: ReactNode;
}

export function Picture({ sources, alt, className, fallback }: PictureProps) {
  const usable = sources
    .map((source) => webAddress(source))
    .filter((source): source is string => source !== null);
  const [failed, setFailed] = useState(0);
  const source = usable[failed];
  if (source === undefined) return <>{fallback}</>;
  return (
    <img
      key={source}
      src={source}
      alt={alt}
      className={className}
      loading="lazy"
      referrerPolicy="no-referrer"
      onError={() => setFailed((n) => n + 1)}
    />
  );
}
