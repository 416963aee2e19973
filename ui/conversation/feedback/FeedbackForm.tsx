import { useEffect, useId, useState, type FormEvent } from "react";
import { translator } from "../../foundation/i18n/translate.ts";
import { flushQueue } from "./feedbackQueue.ts";
import {
  submitFeedback,
  type FeedbackCategory,
  type SubmitDeps,
} from "./submitFeedback.ts";

const CATEGORIES: readonly {
  id: FeedbackCategory;
  key:
    | "feedback_cat_general"
    | "feedback_cat_bug"
    | "feedback_cat_feature"
    | "feedback_cat_quality";
}[] = [
  { id: "feedback", key: "feedback_cat_general" },
  { id: "bug", key: "feedback_cat_bug" },
  { id: "feature", key: "feedback_cat_feature" },
  { id: "quality", key: "feedback_cat_quality" },
];

/** Whether the device reports a network, followed live. */
function useDeviceOnline(online: () => boolean): boolean {
  const [now, setNow] = useState(online);
  useEffect(() => {
    const update = () => setNow(online());
    window.addEventListener("online", update);
    window.addEventListener("offline", update);
    return () => {
      window.removeEventListener("online", update);
      window.removeEventListener("offline", update);
    };
  }, [online]);
  return now;
}

/** The feedback form of the settings page, with its thank-you panel. */
export function FeedbackForm(props: {
  language: string;
  accountEmail: string | null;
  deps: SubmitDeps;
}) {
  const t = translator(props.language);
  const ids = useId();
  const [category, setCategory] = useState<FeedbackCategory>("feedback");
  const [rating, setRating] = useState(5);
  const [message, setMessage] = useState("");
  const [email, setEmail] = useState(props.accountEmail ?? "");
  const [sending, setSending] = useState(false);
  const [submitted, setSubmitted] = useState(false);
  const online = useDeviceOnline(props.deps.online);

  // Queued feedback goes out when the form is shown.
  useEffect(() => void flushQueue(props.deps), [props.deps]);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    setSending(true);
    try {
      const outcome = await submitFeedback(
        { category, rating, message, email },
        props.deps,
      );
      if (outcome !== "blank") setSubmitted(true);
    } finally {
      setSending(false);
    }
  };

  if (submitted)
    return (
      <section
        aria-labelledby={`${ids}-done`}
        className="card space-y-3 text-center"
      >
        <h4 id={`${ids}-done`} className="text-lg font-bold">
          {t("feedback_submitted_title")}
        </h4>
        <p>{t("feedback_submitted_desc")}</p>
        <button
          type="button"
          className="btn-primary"
          onClick={() => {
            setMessage("");
            setSubmitted(false);
          }}
        >
          {t("feedback_submit_another")}
        </button>
      </section>
    );

  return (
    <form
      aria-labelledby={`${ids}-title`}
      className="card space-y-4"
      onSubmit={(event) => void onSubmit(event)}
      noValidate
    >
      <header>
        <h4 id={`${ids}-title`} className="text-lg font-bold">
          {t("feedback_title")}
        </h4>
        <p className="text-sm text-slate-500 dark:text-slate-400">
          {t("feedback_subtitle")}
        </p>
      </header>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">
          {t("feedback_select_type")}
        </legend>
        <div className="flex flex-wrap gap-2">
          {CATEGORIES.map((c) => (
            <button
              key={c.id}
              type="button"
              aria-pressed={category === c.id}
              className="tab-button"
              onClick={() => setCategory(c.id)}
            >
              {t(c.key)}
            </button>
          ))}
        </div>
      </fieldset>
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">
          {t("feedback_satisfaction_rating")}
        </legend>
        <div className="flex items-center gap-1">
          {[1, 2, 3, 4, 5].map((n) => (
            <button
              key={n}
              type="button"
              aria-label={`${n} ${t("stars_label")}`}
              aria-pressed={rating === n}
              className={`text-2xl ${n <= rating ? "text-amber-500" : "text-slate-300"}`}
              onClick={() => setRating(n)}
            >
              ★
            </button>
          ))}
          <span className="ml-2 text-sm">
            {rating} / 5 {t("stars_label")}
          </span>
        </div>
      </fieldset>
      <label className="block space-y-1">
        <span className="text-sm font-semibold">
          {t("feedback_details_desc")}
        </span>
        <textarea
          required
          aria-required="true"
          className="text-field min-h-28 w-full"
          placeholder={t("feedback_placeholder")}
          value={message}
          onChange={(event) => setMessage(event.target.value)}
        />
      </label>
      <label className="block space-y-1">
        <span className="text-sm font-semibold">
          {t("feedback_contact_email")}
        </span>
        <input
          type="email"
          className="text-field w-full"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
      </label>
      <p role="status" className="text-xs text-slate-500 dark:text-slate-400">
        {online ? t("feedback_online_status") : t("feedback_offline_status")}
      </p>
      <button
        type="submit"
        className="btn-primary inline-flex items-center gap-2"
        disabled={sending}
        aria-busy={sending}
      >
        {sending ? (
          <>
            <span
              aria-hidden="true"
              className="h-4 w-4 animate-spin rounded-full border-2 border-white/40 border-t-white"
            />
            {t("feedback_transmitting")}
          </>
        ) : (
          t("feedback_transmit_btn")
        )}
      </button>
    </form>
  );
}
