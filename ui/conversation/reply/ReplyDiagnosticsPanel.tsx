import { useEffect, useRef, useState } from "react";
import {
  fill,
  translator,
  type TextKey,
} from "../../foundation/i18n/translate.ts";
import { diagnose, type Verdict } from "./failureDiagnostics.ts";
import type { FailureSource } from "./storedReply.ts";

const COPIED_MS = 2_000;
type Translate = (key: TextKey) => string;

/** Administrators only: what failed behind a fallback answer. */
export function ReplyDiagnosticsPanel(props: {
  failure: FailureSource;
  copyText: (text: string) => Promise<void>;
  language: string;
}) {
  const t = translator(props.language);
  const report = diagnose(props.failure);
  const raw: [string, string][] = [
    [t("diag_reply_http_status"), report.raw.httpStatus],
    [t("diag_reply_model"), report.raw.model],
    [t("diag_reply_endpoint"), report.raw.endpoint],
    [t("diag_reply_raw_response"), report.raw.response],
    [t("diag_reply_call_trace"), report.raw.callTrace],
  ];
  return (
    <section
      aria-label={t("diag_reply_panel")}
      className="mt-3 space-y-2 rounded-lg border border-rose-300 p-3 text-xs dark:border-rose-800"
    >
      <VerdictRow
        title={fill(t("diag_reply_main"), { name: report.provider.name })}
        detail={`${report.provider.model} · ${report.provider.endpoint} · ${report.provider.library}`}
        verdict={report.main}
        t={t}
      />
      {report.fallback ? (
        <VerdictRow
          title={t("diag_reply_fallback")}
          verdict={report.fallback}
          t={t}
        />
      ) : null}
      <details>
        <summary className="cursor-pointer font-semibold">
          {t("diag_reply_raw_details")}
        </summary>
        <dl className="mt-2 space-y-2">
          {raw.map(([label, value]) => (
            <div key={label}>
              <dt className="flex items-center gap-2 font-semibold">
                {label}
                <CopyButton
                  label={label}
                  text={value}
                  copyText={props.copyText}
                  t={t}
                />
              </dt>
              <dd>
                <pre className="whitespace-pre-wrap break-all">{value}</pre>
              </dd>
            </div>
          ))}
        </dl>
      </details>
    </section>
  );
}

function VerdictRow(props: {
  title: string;
  detail?: string;
  verdict: Verdict;
  t: Translate;
}) {
  return (
    <div>
      <p className="font-semibold">{props.title}</p>
      {props.detail ? <p>{props.detail}</p> : null}
      <p>
        {fill(props.t("diag_reply_status"), {
          status: props.verdict.status,
          cause: props.verdict.cause,
        })}
      </p>
    </div>
  );
}

function CopyButton(props: {
  label: string;
  text: string;
  copyText: (text: string) => Promise<void>;
  t: Translate;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <button
      type="button"
      className="rounded border px-1"
      aria-label={fill(props.t("diag_reply_copy_label"), {
        label: props.label,
      })}
      onClick={() => {
        props.copyText(props.text).then(
          () => {
            setCopied(true);
            clearTimeout(timer.current);
            timer.current = setTimeout(() => setCopied(false), COPIED_MS);
          },
          (error: unknown) => console.error("Copy failed:", error),
        );
      }}
    >
      {copied ? props.t("diag_reply_copied") : props.t("diag_reply_copy")}
    </button>
  );
}
