import { useEffect, useRef, useState } from "react";
import { diagnose, type Verdict } from "./failureDiagnostics.ts";
import type { FailureSource } from "./storedReply.ts";

const COPIED_MS = 2_000;

/** Administrators only: what failed behind a fallback answer. */
export function ReplyDiagnosticsPanel(props: {
  failure: FailureSource;
  copyText: (text: string) => Promise<void>;
}) {
  const report = diagnose(props.failure);
  const raw: [string, string][] = [
    ["HTTP status", report.raw.httpStatus],
    ["Model", report.raw.model],
    ["Endpoint", report.raw.endpoint],
    ["Raw response", report.raw.response],
    ["Call trace", report.raw.callTrace],
  ];
  return (
    <section
      aria-label="Provider diagnostics"
      className="mt-3 space-y-2 rounded-lg border border-rose-300 p-3 text-xs dark:border-rose-800"
    >
      <VerdictRow
        title={`Main provider: ${report.provider.name}`}
        detail={`${report.provider.model} · ${report.provider.endpoint} · ${report.provider.library}`}
        verdict={report.main}
      />
      {report.fallback ? (
        <VerdictRow
          title="Fallback provider: Gemini Flash"
          verdict={report.fallback}
        />
      ) : null}
      <details>
        <summary className="cursor-pointer font-semibold">Raw details</summary>
        <dl className="mt-2 space-y-2">
          {raw.map(([label, value]) => (
            <div key={label}>
              <dt className="flex items-center gap-2 font-semibold">
                {label}
                <CopyButton
                  label={label}
                  text={value}
                  copyText={props.copyText}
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
}) {
  return (
    <div>
      <p className="font-semibold">{props.title}</p>
      {props.detail ? <p>{props.detail}</p> : null}
      <p>
        Status {props.verdict.status}: {props.verdict.cause}
      </p>
    </div>
  );
}

function CopyButton(props: {
  label: string;
  text: string;
  copyText: (text: string) => Promise<void>;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <button
      type="button"
      className="rounded border px-1"
      aria-label={`Copy ${props.label}`}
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
      {copied ? "Copied" : "Copy"}
    </button>
  );
}
