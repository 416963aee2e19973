/** The settings page "feedback": the form, then the developer dashboard. */
import { lazy, Suspense } from "react";
import { cloud } from "../../foundation/cloud/index.ts";
import { FeedbackForm } from "./FeedbackForm.tsx";
import type { SubmitDeps } from "./submitFeedback.ts";

const Dashboard = lazy(() => import("./dashboard/Dashboard.tsx"));

export default function FeedbackPage(props: {
  language: string;
  accountEmail: string | null;
  deps: SubmitDeps;
}) {
  return (
    <>
      <FeedbackForm
        language={props.language}
        accountEmail={props.accountEmail}
        deps={props.deps}
      />
      <Suspense fallback={null}>
        <Dashboard
          language={props.language}
          db={cloud().db}
          notify={props.deps.notify}
        />
      </Suspense>
    </>
  );
}
