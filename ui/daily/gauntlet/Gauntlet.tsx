/**
 * The gauntlet's overlay: ten stages, their progress marks, failures that
 * pass after a second, and the completion that earns "Life Ruiner". A lazy
 * chunk, loaded when the game opens.
 */
import { useEffect, useReducer, useRef } from "react";
import { fill, translator } from "../../foundation/i18n/translate.ts";
import { localText, notices } from "../../foundation/notices/notices.ts";
import { CLOSED, gauntletStep } from "./game.ts";
import { STAGES, gridPasses, gridTargets } from "./stages.ts";
import { EvasiveStage } from "./view/EvasiveStage.tsx";
import { GridStage } from "./view/GridStage.tsx";
import {
  ColourStage,
  DevotionStage,
  ImageStage,
  MathsStage,
  TextStage,
} from "./view/PickStages.tsx";
import { SliderStage } from "./view/SliderStage.tsx";
import { StillnessStage } from "./view/StillnessStage.tsx";
import "../utilities.css";
import "./gauntlet.css";

export const FAIL_NOTICE_ID = "gauntlet-failed";
export const STILLNESS_NOTICE_ID = "gauntlet-stillness";
const RECOVER_MS = 1000;

export default function Gauntlet({
  language,
  seed,
  onClose,
  onAcceptFate,
}: {
  language: string;
  seed: number;
  onClose: () => void;
  /** Completion accepted: the game closes and the badge is earned. */
  onAcceptFate: () => void;
}) {
  const t = translator(language);
  const [state, send] = useReducer(gauntletStep, {
    ...CLOSED,
    open: true,
    seed,
  });
  const recoverTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(recoverTimer.current), []);
  const dialog = useRef<HTMLDivElement>(null);
  useEffect(() => dialog.current?.focus(), []);

  const pass = () => send({ type: "pass" });
  const fail = () => {
    send({ type: "fail" });
    notices.show({
      kind: "error",
      id: FAIL_NOTICE_ID,
      text: "VERIFICATION FAILED: TRY HARDER",
      icon: "❌",
      style: "dark",
    });
    clearTimeout(recoverTimer.current);
    recoverTimer.current = setTimeout(
      () => send({ type: "recover" }),
      RECOVER_MS,
    );
  };
  const judge = (passed: boolean) => (passed ? pass() : fail());

  const stage = STAGES[state.stage]!;
  const complete = state.status === "complete";
  const grid =
    stage.kind === "grid3" || stage.kind === "grid4" ? stage.kind : null;

  let puzzle;
  switch (stage.kind) {
    case "grid3":
    case "grid4":
      puzzle = (
        <GridStage
          grid={stage.kind}
          seed={state.seed}
          selection={state.selection}
          onToggle={(cell) => send({ type: "toggleCell", cell })}
          t={t}
        />
      );
      break;
    case "slider":
      puzzle = (
        <SliderStage
          onResult={judge}
          dragHint={t("drag_piece_shadow")}
          pieceLabel={t("gauntlet_piece")}
        />
      );
      break;
    case "text":
      puzzle = (
        <TextStage
          seed={state.seed}
          placeholder={t("type_what_you_see")}
          onPass={pass}
          t={t}
        />
      );
      break;
    case "image":
      puzzle = <ImageStage onResult={judge} t={t} />;
      break;
    case "evasive":
      puzzle = (
        <EvasiveStage
          evasions={state.evasions}
          onEvade={() => send({ type: "evade" })}
          onLocked={() =>
            notices.show({ text: t("signal_locked"), icon: "🔒" })
          }
          onPass={pass}
          texts={{
            aligning: t("aligning_signal"),
            calibrated: t("decoy_calibrated"),
            sequence: t("evasion_sequence"),
            chase: t("chase_node"),
            locked: t("signal_locked_green"),
            node: t("gauntlet_node"),
            clickNode: t("gauntlet_click_node"),
          }}
        />
      );
      break;
    case "stillness":
      puzzle = (
        <StillnessStage
          failed={state.status === "fail"}
          onPass={pass}
          onMoved={() => {
            notices.show({
              kind: "error",
              id: STILLNESS_NOTICE_ID,
              ...localText("gauntlet_moved"),
              icon: "🚨",
            });
            fail();
          }}
        />
      );
      break;
    case "colour":
      puzzle = <ColourStage seed={state.seed} onResult={judge} t={t} />;
      break;
    case "maths":
      puzzle = (
        <MathsStage
          seed={state.seed}
          skipLabel={t("skip_non_humans")}
          onResult={judge}
        />
      );
      break;
    case "devotion":
      puzzle = (
        <DevotionStage
          placeholder={t("love_placeholder")}
          note={t("sincerity_req")}
          onPass={pass}
          t={t}
        />
      );
      break;
  }

  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-black/70 p-4">
      <div
        ref={dialog}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby="gauntlet-title"
        className={`gauntlet w-full max-w-md space-y-4 rounded-2xl bg-slate-900 p-5 text-slate-100 shadow-2xl ${state.status === "fail" ? "gauntlet-failed" : ""}`}
        data-gauntlet-stage={state.stage + 1}
        data-gauntlet-status={state.status}
        onKeyDown={(e) => {
          if (e.key === "Escape" && !complete) onClose();
        }}
      >
        <header className="flex items-start justify-between gap-3">
          <div>
            <h2 id="gauntlet-title" className="text-lg font-bold">
              {t("neural_gauntlet_title")}
            </h2>
            <p className="text-xs text-slate-400">
              {t("verification_required")}
            </p>
          </div>
          {complete ? null : (
            <button
              type="button"
              className="rounded px-2 text-xl"
              aria-label={t("btn_close")}
              onClick={onClose}
            >
              ✕
            </button>
          )}
        </header>
        <ol className="flex gap-1" aria-label={t("gauntlet_progress")}>
          {STAGES.map((_, i) => (
            <li
              key={i}
              aria-label={fill(t("gauntlet_stage"), { n: i + 1 })}
              aria-current={i === state.stage ? "step" : undefined}
              className={`h-2 flex-1 rounded ${i < state.stage || complete ? "bg-emerald-400" : i === state.stage ? "bg-amber-300" : "bg-slate-700"}`}
            />
          ))}
        </ol>
        {complete ? (
          <div className="space-y-4 text-center">
            <p className="text-2xl font-bold text-emerald-400">
              {t("access_verified")}
            </p>
            <blockquote className="italic">
              “{t("captcha_complete_msg")}”
            </blockquote>
            <button
              type="button"
              className="btn-primary"
              onClick={onAcceptFate}
            >
              {t("accept_fate")}
            </button>
          </div>
        ) : (
          <>
            <p className="font-semibold" id="gauntlet-hint">
              {t(stage.hint)}
            </p>
            {puzzle}
            <button
              type="button"
              className="btn-primary w-full"
              disabled={!grid}
              onClick={() => {
                if (!grid) return;
                const passed = gridPasses(
                  state.selection,
                  gridTargets(state.seed, grid),
                );
                send({ type: "clearSelection" });
                judge(passed);
              }}
            >
              {t("verify_neural_btn")}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
