import { useMemo } from "react";
import { DEVIL_GLITCH_TEXTS } from "../texts.ts";

/** The full-window glitch: floating texts for a moment; nothing to press. */
export function GlitchFlash(props: { on: boolean; random?: () => number }) {
  const random = props.random ?? Math.random;
  const texts = useMemo(
    () =>
      props.on
        ? DEVIL_GLITCH_TEXTS.slice(0, 6).map((text, i) => ({
            text:
              DEVIL_GLITCH_TEXTS[
                Math.floor(random() * DEVIL_GLITCH_TEXTS.length)
              ] ?? text,
            x: 5 + random() * 70,
            y: 5 + random() * 85,
            key: i,
          }))
        : [],
    // A new scatter for every flash.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [props.on],
  );
  if (!props.on) return null;
  return (
    <div
      aria-hidden="true"
      data-glitch
      className="devil-glitch pointer-events-none fixed inset-0 z-[35] overflow-hidden"
    >
      {texts.map((t) => (
        <span
          key={t.key}
          className="absolute font-mono text-sm font-black text-red-500"
          style={{ left: `${t.x}%`, top: `${t.y}%` }}
        >
          {t.text}
        </span>
      ))}
    </div>
  );
}
