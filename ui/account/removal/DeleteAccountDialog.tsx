import { useId, useRef, useState } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import { RemovalRefused, type DeletionStep } from "./accountRemoval.ts";
import { removalText, stepText } from "./removalTexts.ts";
import { useBackStep } from "../../foundation/platform/backButton.ts";

const REMOVED: readonly TextKey[] = [
  "removal_item_chats",
  "removal_item_messages",
  "removal_item_pets",
  "removal_item_smart_cards",
  "removal_item_army",
  "removal_item_devil",
  "removal_item_profile",
  "removal_item_preferences",
  "removal_item_cloud",
];

/**
 * "Delete Glimmet Den Account": what goes, the progress while it runs, and
 * the reason when it stops. A refusal that needs a fresh sign-in offers one
 * here (password accounts) before anything has been deleted.
 */
export function DeleteAccountDialog(props: {
  email: string | null;
  canConfirmPassword: boolean;
  run: (progress: (step: DeletionStep) => void) => Promise<void>;
  signInAgain: (password: string) => Promise<void>;
  onDone: () => void;
  onCancel: () => void;
  onFailure: (message: string) => void;
  language: string;
}) {
  const { language } = props;
  const t = translator(language);
  const ids = { title: useId(), password: useId() };
  const [step, setStep] = useState<DeletionStep | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [needsSignIn, setNeedsSignIn] = useState(false);
  const [password, setPassword] = useState("");
  const [note, setNote] = useState<string | null>(null);
  const running = useRef(false);
  useBackStep("accountDeletion", () => {
    if (running.current) props.onFailure(t("removal_in_progress"));
    else props.onCancel();
    return true;
  });

  const start = async () => {
    if (running.current) return;
    running.current = true;
    setError(null);
    setNote(null);
    try {
      await props.run(setStep);
      props.onDone();
    } catch (failure) {
      console.error("[DANGER] Account deletion failed:", failure);
      const message =
        failure instanceof Error && failure.message
          ? failure.message
          : t("removal_failed");
      setError(message);
      setNeedsSignIn(failure instanceof RemovalRefused && failure.needsSignIn);
      setStep(null);
      props.onFailure(message);
    } finally {
      running.current = false;
    }
  };

  const confirmSignIn = async () => {
    try {
      await props.signInAgain(password);
      setPassword("");
      setNeedsSignIn(false);
      setError(null);
      setNote(t("removal_signed_in_again"));
    } catch (failure) {
      setError(
        failure instanceof Error
          ? failure.message
          : t("removal_sign_in_failed"),
      );
    }
  };

  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-black/60 p-4">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={ids.title}
        className="card w-full max-w-md space-y-3"
      >
        <h2 id={ids.title} className="text-xl font-bold text-red-600">
          {t("removal_title")}
        </h2>
        <p>{t("removal_intro")}</p>
        <ul className="list-disc pl-6 text-sm">
          {REMOVED.map((item) => (
            <li key={item}>{t(item)}</li>
          ))}
        </ul>
        <p className="text-sm font-semibold">{t("removal_google_note")}</p>
        {error ? (
          <p role="alert" className="text-sm text-red-600">
            {removalText(error, language)}
          </p>
        ) : null}
        {note ? <p role="status">{note}</p> : null}
        {needsSignIn && props.canConfirmPassword ? (
          <form
            className="space-y-2"
            onSubmit={(event) => {
              event.preventDefault();
              void confirmSignIn();
            }}
          >
            <label htmlFor={ids.password} className="block text-sm">
              {fill(t("removal_password_for"), { email: props.email ?? "" })}
            </label>
            <input
              id={ids.password}
              type="password"
              autoComplete="current-password"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              className="w-full rounded border px-2 py-1 text-slate-900"
            />
            <button type="submit" className="btn-secondary">
              {t("removal_sign_in_again")}
            </button>
          </form>
        ) : null}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            className="btn-secondary"
            disabled={step !== null}
            onClick={props.onCancel}
          >
            {t("btn_cancel")}
          </button>
          <button
            type="button"
            className="rounded bg-red-600 px-3 py-1 font-semibold text-white disabled:opacity-60"
            disabled={step !== null}
            aria-live="polite"
            onClick={() => void start()}
          >
            {step ? stepText(step, language) : t("removal_delete")}
          </button>
        </div>
      </div>
    </div>
  );
}
