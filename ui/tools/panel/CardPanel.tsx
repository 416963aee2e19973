import { Suspense, useId, useState } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { CARD_BODIES, CARD_LOADING } from "../cardBodies.ts";
import {
  RESOLVER,
  type Candidate,
  type CardType,
  type PanelType,
} from "../catalogue/types.ts";
import { CHANGE_CARD_MIN_SCORE, PANEL_FRAMES } from "./panelFrames.ts";
import { ResolverList } from "./ResolverList.tsx";

export interface CardPanelProps {
  prompt: string;
  /** What the detector chose for the prompt. */
  detected: PanelType;
  candidates: readonly Candidate[];
  language: string;
  /** A send is running: Ask the Army waits for it. */
  busy: boolean;
  onAskArmy: () => void;
}

/**
 * The frame every card is drawn in, in place of the personas' replies. Its
 * state (the resolver's choice, the maps category, the resolver's allowed
 * cards) starts afresh for each prompt and detected type: key it by both.
 */
export function CardPanel(props: CardPanelProps) {
  const [shown, setShown] = useState<PanelType>(props.detected);
  const [targetCategory, setTargetCategory] = useState<string>();
  const [allowed, setAllowed] = useState<readonly string[] | null>(null);
  const titleId = useId();
  const t = translator(props.language);

  const frame = PANEL_FRAMES[shown];
  const resolverOptions = props.candidates.filter(
    (c) => allowed === null || allowed.includes(c.id),
  );
  const changeCard = props.candidates.some(
    (c) => c.cardType !== shown && c.confidenceScore >= CHANGE_CARD_MIN_SCORE,
  );
  const Body = shown === RESOLVER ? null : CARD_BODIES[shown as CardType];

  return (
    <section
      aria-labelledby={titleId}
      data-smart-card={shown}
      className="reply-card-in space-y-3 rounded-2xl border-2 border-indigo-300 bg-white p-4 shadow-sm dark:border-indigo-700 dark:bg-slate-900"
    >
      <header className="flex items-start gap-3">
        <span aria-hidden="true" className="text-3xl">
          {frame.icon}
        </span>
        <div className="min-w-0 flex-1">
          <h3 id={titleId} className="font-bold">
            {t(frame.title)}
          </h3>
          <p className="text-xs text-slate-500 dark:text-slate-400">
            {t(frame.subtitle)}
          </p>
        </div>
        <span className="rounded-full bg-indigo-100 px-2 py-0.5 text-xs font-bold text-indigo-800 dark:bg-indigo-950 dark:text-indigo-200">
          {shown}
        </span>
      </header>

      {shown === RESOLVER ? (
        <ResolverList
          prompt={props.prompt}
          options={resolverOptions}
          language={props.language}
          onChoose={(candidate) => {
            setShown(candidate.cardType);
            setTargetCategory(candidate.targetCategory);
          }}
        />
      ) : Body ? (
        <Suspense
          fallback={
            <p role="status" className="text-sm text-slate-500">
              {t(CARD_LOADING[shown as CardType] ?? "tool_loading_card")}
            </p>
          }
        >
          <Body
            prompt={props.prompt}
            language={props.language}
            targetCategory={targetCategory}
          />
        </Suspense>
      ) : null}

      {shown === RESOLVER ? null : (
        <footer className="flex flex-wrap items-center gap-2 border-t border-slate-200 pt-3 dark:border-slate-700">
          <span className="mr-auto text-xs font-semibold text-slate-500 dark:text-slate-400">
            {t("smart_card_actions")}
          </span>
          {changeCard ? (
            <button
              type="button"
              className="btn-secondary"
              onClick={() => {
                setAllowed(
                  props.candidates
                    .filter((c) => c.confidenceScore >= CHANGE_CARD_MIN_SCORE)
                    .map((c) => c.id),
                );
                setShown(RESOLVER);
              }}
            >
              {t("btn_change_card")}
            </button>
          ) : null}
          <button
            type="button"
            className="btn-primary"
            disabled={props.busy}
            title={props.busy ? t("tool_wait_answer") : undefined}
            onClick={props.onAskArmy}
          >
            {t("btn_ask_army")}
          </button>
        </footer>
      )}
    </section>
  );
}
