import { lazy, Suspense, useState } from "react";
import { awardBadge } from "../../companion/index.ts";
import { translator } from "../../foundation/i18n/translate.ts";
import { notices } from "../../foundation/notices/notices.ts";
import { MAX_SEED } from "./stages.ts";

const Gauntlet = lazy(() => import("./Gauntlet.tsx"));

/** The Chaos Mode page's button that opens the gauntlet with a new seed. */
export function GauntletLauncher({ language }: { language: string }) {
  const t = translator(language);
  const [seed, setSeed] = useState<number | null>(null);
  return (
    <>
      <button
        type="button"
        className="btn-primary"
        onClick={() => setSeed(Math.floor(Math.random() * (MAX_SEED + 1)))}
      >
        {t("captcha_gauntlet_btn")}
      </button>
      {seed === null ? null : (
        <Suspense fallback={null}>
          <Gauntlet
            key={seed}
            language={language}
            seed={seed}
            onClose={() => setSeed(null)}
            onAcceptFate={() => {
              setSeed(null);
              awardBadge("ruined_life");
              notices.show({
                kind: "success",
                text: t("badge_unlocked_ruiner"),
                icon: "💀",
              });
            }}
          />
        </Suspense>
      )}
    </>
  );
}
