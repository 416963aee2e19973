import { useState } from "react";
import { avatarView } from "./avatar.ts";

/**
 * The account's photo, or its initials when there is none or it fails to
 * load. One accessible name for both: "{name}'s avatar".
 */
export function Avatar(props: {
  photoURL: string | null | undefined;
  displayName: string | null | undefined;
  email: string | null | undefined;
}) {
  const view = avatarView(props);
  const [broken, setBroken] = useState<string | null>(null);
  const label = `${props.displayName || props.email || "Your"}'s avatar`;
  const box =
    "inline-flex h-12 w-12 shrink-0 items-center justify-center overflow-hidden rounded-full";
  if (view.kind === "photo" && broken !== view.src) {
    return (
      <img
        src={view.src}
        alt={label}
        referrerPolicy="no-referrer"
        className={`${box} object-cover`}
        onError={() => setBroken(view.src)}
      />
    );
  }
  const fallback = avatarView({ ...props, photoURL: null });
  return (
    <span
      role="img"
      aria-label={label}
      className={`${box} bg-indigo-600 text-lg font-bold text-white`}
    >
      <span aria-hidden="true">
        {fallback.kind === "initials" ? fallback.text : "?"}
      </span>
    </span>
  );
}
