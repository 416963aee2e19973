/** The settings page "feedback": the form, then the developer dashboard. */
import { FeedbackForm } from "./FeedbackForm.tsx";
import type { SubmitDeps } from "./submitFeedback.ts";

export default function FeedbackPage(props: {
  language: string;
  accountEmail: string | null;
  deps: SubmitDeps;
}) {
  return (
    <FeedbackForm
      language={props.language}
      accountEmail={props.accountEmail}
      deps={props.deps}
    />
  );
}
