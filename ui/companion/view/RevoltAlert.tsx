import { useEffect, useMemo, useRef } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { SPECIES } from "../species.ts";
import { useBackStep } from "../../foundation/platform/backButton.ts";

const ARMY_SIZE = 40;

/** The revolt's alert: the army falls, the way out is the Sanctuary. */
export function RevoltAlert(props: {
  language: string;
  onGoToSanctuary: () => void;
  onHide: () => void;
}) {
  const t = translator(props.language);
  const button = useRef<HTMLButtonElement>(null);
  // Fall times are drawn once per showing, not on every render.
  const army = useMemo(
    () =>
      Array.from({ length: ARMY_SIZE }, (_, i) => ({
        icon: SPECIES[i % SPECIES.length]!.icon,
        left: Math.random() * 96,
        duration: 3 + Math.random() * 5,
        delay: Math.random() * 5,
      })),
    [],
  );
  useEffect(() => button.current?.focus(), []);
  const { onHide } = props;
  useBackStep("revoltAlert", () => (onHide(), true));
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onHide();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onHide]);

  return (
    <div
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="revolt-title"
      aria-describedby="revolt-desc"
      className="fixed inset-0 z-40 grid place-items-center overflow-hidden bg-red-950/90 p-6 text-center text-white"
    >
      <div aria-hidden="true" className="pointer-events-none absolute inset-0">
        {army.map((soldier, i) => (
          <span
            key={i}
            className="gc-army"
            style={{
              left: `${soldier.left}%`,
              animationDuration: `${soldier.duration}s`,
              animationDelay: `${soldier.delay}s`,
            }}
          >
            {soldier.icon}
          </span>
        ))}
      </div>
      <div className="relative max-w-md space-y-4">
        <h2 id="revolt-title" className="text-3xl font-black tracking-wide">
          {t("revolt_title")}
        </h2>
        <p id="revolt-desc">{t("revolt_desc")}</p>
        <p className="text-sm font-bold tracking-widest text-red-300 uppercase">
          {t("survival_not_guaranteed")}
        </p>
        <button
          ref={button}
          type="button"
          className="rounded-xl bg-white px-5 py-2 font-bold text-red-700 hover:bg-red-100"
          onClick={props.onGoToSanctuary}
        >
          {t("go_to_sanctuary")}
        </button>
      </div>
    </div>
  );
}
