import type { MemeRecord } from "../meme.ts";
import type { MemeStyle } from "../memeStorage.ts";
import { MemePhoto } from "./MemePhoto.tsx";

/** The strokes and eyes the effects draw over a photo. */
function Overlays({ meme }: { meme: MemeRecord }) {
  return (
    <>
      {meme.lightning ? (
        <svg
          className="daily-bolts pointer-events-none absolute inset-0 h-full w-full"
          viewBox="0 0 100 100"
          preserveAspectRatio="none"
          aria-hidden="true"
          data-effect="lightning"
        >
          <polyline points="12,0 20,22 14,24 26,48" />
          <polyline points="58,0 50,18 57,20 46,42" />
          <polyline points="92,4 84,28 90,30 78,56" />
        </svg>
      ) : null}
      {meme.laserEyes ? (
        <div
          className="pointer-events-none absolute inset-0"
          aria-hidden="true"
          data-effect="laserEyes"
        >
          <span className="daily-eye" style={{ left: "38%", top: "34%" }} />
          <span className="daily-eye" style={{ left: "56%", top: "34%" }} />
        </div>
      ) : null}
    </>
  );
}

/** The meme drawn in the chosen style, with its effects. */
export function MemeCard({
  meme,
  style,
  day,
}: {
  meme: MemeRecord;
  style: MemeStyle;
  day: string;
}) {
  const classes = [
    "daily-meme relative overflow-hidden rounded-xl",
    `daily-meme-${style}`,
    meme.shake ? "daily-shake" : "",
    meme.lightning ? "daily-aura" : "",
    meme.deepFried ? "daily-fried" : "",
  ].join(" ");
  const photo = (
    <div className="relative">
      <MemePhoto
        address={meme.imageUrl}
        title={meme.title}
        use={style}
        className="daily-meme-photo"
      />
      <Overlays meme={meme} />
    </div>
  );
  return (
    <figure
      className="space-y-3"
      data-meme-style={style}
      data-meme-title={meme.title}
    >
      <div className={classes}>
        {style === "classic" ? (
          <div className="relative">
            {photo}
            <p
              className="daily-impact absolute inset-x-0 top-2"
              data-banner="top"
            >
              {meme.topText}
            </p>
            <p
              className="daily-impact absolute inset-x-0 bottom-2"
              data-banner="bottom"
            >
              {meme.bottomText}
            </p>
          </div>
        ) : style === "polaroid" ? (
          <div className="bg-white p-3 pb-6 text-slate-900 shadow-lg">
            {photo}
            <p
              className="mt-3 text-center font-serif text-lg italic"
              data-banner="bottom"
            >
              “{meme.bottomText}”
            </p>
          </div>
        ) : (
          <div className="daily-tech relative bg-slate-950 p-4 font-mono text-sm text-emerald-400">
            <div className="absolute inset-0 opacity-15">{photo}</div>
            <div className="relative space-y-1">
              <p className="text-xs text-emerald-300/80">
                SYSTEM_FLOW // ACTIVE_LOG
              </p>
              <p>DAY {day}</p>
              <p>&gt; CONSTANT: {meme.title.toUpperCase()}</p>
              <p data-banner="top">&gt; {meme.topText}</p>
              <p data-banner="bottom">&gt; {meme.bottomText}</p>
            </div>
          </div>
        )}
      </div>
      <figcaption className="text-center text-sm text-slate-600 italic dark:text-slate-300">
        “{meme.caption}”
      </figcaption>
    </figure>
  );
}
