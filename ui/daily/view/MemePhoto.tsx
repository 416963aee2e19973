import { useEffect, useState } from "react";
import { gradientFor } from "../gradients.ts";
import { alternativePhoto, memePhotoSettings } from "../memePhotos.ts";
import { referrerPolicyFor } from "../photoAddress.ts";

/** Where a photo is drawn decides how its gradient template looks. */
export type PhotoUse = "tile" | "classic" | "polaroid" | "tech";

/**
 * A meme photo that never shows as broken: a pulsing cover while it loads,
 * one alternative address for the legendary photos, then the title's
 * gradient template.
 */
export function MemePhoto({
  address,
  title,
  use,
  className = "",
}: {
  address: string;
  title: string;
  use: PhotoUse;
  className?: string;
}) {
  const [shown, setShown] = useState(address);
  const [failed, setFailed] = useState(address === "");
  const [loading, setLoading] = useState(address !== "");
  useEffect(() => {
    setShown(address);
    setFailed(address === "");
    setLoading(address !== "");
  }, [address]);

  const onError = () => {
    const alternative =
      shown === address
        ? alternativePhoto(address, memePhotoSettings)
        : undefined;
    if (alternative) {
      console.warn(
        `Meme photo ${address} failed to load; trying ${alternative} instead.`,
      );
      setShown(alternative);
      return;
    }
    console.warn(
      `Meme photo ${shown} failed to load, falling back to custom gradient template.`,
    );
    setFailed(true);
    setLoading(false);
  };

  if (failed)
    return <GradientTemplate title={title} use={use} className={className} />;
  return (
    <div className={`daily-photo relative overflow-hidden ${className}`}>
      {loading ? (
        <div
          className="daily-photo-loading absolute inset-0 grid place-items-center"
          aria-hidden="true"
        >
          <span className="daily-spinner" />
        </div>
      ) : null}
      <img
        key={shown}
        src={shown}
        alt={title}
        referrerPolicy={referrerPolicyFor(shown)}
        className="h-full w-full object-cover"
        data-meme-photo={shown}
        onLoad={() => setLoading(false)}
        onError={onError}
      />
    </div>
  );
}

function GradientTemplate({
  title,
  use,
  className,
}: {
  title: string;
  use: PhotoUse;
  className: string;
}) {
  const { emoji, background } = gradientFor(title);
  return (
    <div
      className={`daily-template daily-template-${use} relative grid place-items-center overflow-hidden ${className}`}
      style={{ background }}
      role="img"
      aria-label={title}
      data-meme-template={emoji}
    >
      <span className="daily-template-emoji" aria-hidden="true">
        {emoji}
      </span>
      {use === "polaroid" ? (
        <span className="daily-template-caption">DIGITAL AVATAR</span>
      ) : use === "classic" ? (
        <span className="daily-template-caption">SYSTEM_MEME_RESONATOR</span>
      ) : null}
    </div>
  );
}
