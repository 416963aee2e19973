import { useEffect, useRef, useSyncExternalStore } from "react";
import { translator } from "../../../foundation/i18n/translate.ts";
import { DISCOVERY_LINES, type Discoveries } from "../discoveries.ts";
import { useBackStep } from "../../../foundation/platform/backButton.ts";

/** The announcement of a new discovery. */
export function DiscoveryDialog(props: {
  discoveries: Discoveries;
  language: string;
}) {
  const { discoveries } = props;
  const { announcing } = useSyncExternalStore(
    discoveries.subscribe,
    discoveries.get,
  );
  const accept = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (announcing) accept.current?.focus();
  }, [announcing]);
  useBackStep(
    "discovery",
    () => announcing !== null && (discoveries.closeAnnouncement(), true),
  );
  if (!announcing) return null;
  const t = translator(props.language);
  const close = () => discoveries.closeAnnouncement();
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-labelledby="discovery-title"
      className="fixed inset-0 z-50 grid place-items-center bg-slate-950/70 p-6"
      onKeyDown={(event) => event.key === "Escape" && close()}
    >
      <div className="card relative max-w-sm space-y-3 text-center">
        <button
          type="button"
          aria-label={t("discovery_close")}
          className="absolute top-2 right-3 text-xl"
          onClick={close}
        >
          ×
        </button>
        <p aria-hidden="true" className="text-5xl">
          🥚
        </p>
        <h2 id="discovery-title" className="text-xl font-bold">
          {t("easter_egg_found_heading")}
        </h2>
        <p>{t("egg_synced_notice")}</p>
        <p
          className="font-mono font-bold text-amber-600 dark:text-amber-300"
          data-discovery={announcing}
        >
          {DISCOVERY_LINES[announcing]}
        </p>
        <p className="text-sm text-slate-500 dark:text-slate-400">
          {t("chaos_egg_synced")}
        </p>
        <button
          ref={accept}
          type="button"
          className="btn-primary"
          onClick={close}
        >
          {t("accept_wisdom")}
        </button>
      </div>
    </div>
  );
}
