import { useRef } from "react";
import { ReplyDiagnosticsPanel } from "../reply/ReplyDiagnosticsPanel.tsx";
import { replyFailure } from "../reply/replyFailure.ts";
import { readStoredReply } from "../reply/storedReply.ts";
import { PersonaIcon } from "../personas/PersonaIcon.tsx";
import { PERSONAS, type PersonaKey } from "../personas/personaTable.ts";
import { translate } from "../../foundation/i18n/translate.ts";
import { writeClipboardText } from "../../foundation/platform/clipboard.ts";
import { LoadingBackdrop } from "./LoadingBackdrop.tsx";
import { ReplyActionBar } from "./ReplyActionBar.tsx";
import { ReplyBody } from "./ReplyBody.tsx";
import { FailureNotice } from "./FailureNotice.tsx";
import { isKeyError } from "./replyText.ts";
import type { VoteContext, VoteSeam } from "./seams.ts";
import type { ShownMessage } from "./viewTypes.ts";

export const CARD_DELAY_S = 0.1;

export interface ReplyCardProps {
  message: ShownMessage & { readonly persona: PersonaKey };
  /** Position in the turn: cards come in 0.1 s apart. */
  position: number;
  language: string;
  administrator: boolean;
  typing: boolean;
  actionsShown: boolean;
  onHover: (inside: boolean) => void;
  onPress: () => void;
  onRetry: () => void;
  onPreview: (markdown: string) => void;
  onOpenSettings: (tab: "general") => void;
  votes?: VoteSeam | undefined;
  voteContext?: VoteContext | undefined;
  /** Keyboard focus entered (true) or left (false) the card. */
  onFocusWithin?: ((inside: boolean) => void) | undefined;
}

/** One persona's reply in a turn. */
export function ReplyCard(props: ReplyCardProps) {
  const { message } = props;
  const persona = PERSONAS[message.persona];
  const loading = message.status === "loading";
  const shown = readStoredReply(message.content, props.administrator);
  const failure = loading ? null : replyFailure(message.content, persona.name);
  const vote = props.votes?.voteOf(message) ?? null;
  const voteContext = props.voteContext ?? { chatId: null, prompt: null };
  const card = useRef<HTMLElement>(null);
  const t = (key: "reload_required" | "permission_required") =>
    translate(key, props.language);

  return (
    <article
      ref={card}
      data-reply-card={message.id}
      data-persona={message.persona}
      data-status={loading ? "loading" : "done"}
      data-failed={failure ? "true" : undefined}
      aria-label={persona.name}
      aria-busy={loading}
      className="reply-card-in relative flex min-w-0 flex-col gap-2 rounded-2xl border-2 bg-white p-3 shadow-sm dark:bg-slate-900"
      style={{
        borderColor: persona.accent,
        animationDelay: `${props.position * CARD_DELAY_S}s`,
      }}
      onMouseEnter={() => props.onHover(true)}
      onMouseLeave={() => props.onHover(false)}
      onPointerDown={props.onPress}
      // Reachable by keyboard: focusing the card shows its action bar.
      tabIndex={0}
      onFocus={() => props.onFocusWithin?.(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null))
          props.onFocusWithin?.(false);
      }}
    >
      <header className="flex items-center gap-2">
        <span
          className={`inline-flex items-center gap-1 rounded-full border px-2 py-0.5 text-xs font-bold ${persona.color}`}
        >
          <PersonaIcon persona={message.persona} />
          {persona.name}
        </span>
      </header>

      {loading ? (
        <div className="relative grid min-h-24 place-items-center">
          <LoadingBackdrop persona={message.persona} />
          <span
            role="status"
            aria-label={`${persona.name} is thinking`}
            className="h-6 w-6 animate-spin rounded-full border-2 border-slate-300 border-t-indigo-600"
          />
        </div>
      ) : (
        <>
          <ReplyBody
            markdown={shown.markdown}
            thinkingLayout={message.persona === "thinking"}
            onExpand={() => props.onPreview(shown.markdown)}
          />
          {failure ? (
            <FailureNotice
              language={props.language}
              reason={failure.reason}
              typing={props.typing}
              onRetry={props.onRetry}
            />
          ) : null}
          {shown.failure ? (
            <ReplyDiagnosticsPanel
              failure={shown.failure}
              copyText={writeClipboardText}
            />
          ) : null}
        </>
      )}

      {message.errorInfo?.type === "permission" ? (
        <div
          role="alert"
          className="space-y-1 rounded-xl border border-red-300 bg-red-50 p-3 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-200"
        >
          <p className="font-bold">{t("reload_required")}</p>
          <p>"{message.errorInfo.advice}"</p>
          <button
            type="button"
            className="btn-primary"
            onClick={() => props.onOpenSettings("general")}
          >
            {t("permission_required")}
          </button>
        </div>
      ) : null}

      {!loading && isKeyError(message.content) ? (
        <div
          role="alert"
          className="space-y-1 rounded-xl border border-red-300 bg-red-50 p-3 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-200"
        >
          <p className="font-bold">
            {translate("api_key_error", props.language)}
          </p>
          <p>{translate("api_key_check_settings", props.language)}</p>
          <button
            type="button"
            className="btn-primary"
            onClick={() => window.location.reload()}
          >
            {translate("reload_app", props.language)}
          </button>
        </div>
      ) : null}

      {vote === "bad" && !loading
        ? props.votes?.reasons?.(message, voteContext)
        : null}

      {loading ? (
        <button
          type="button"
          className="btn-secondary self-start"
          disabled={props.typing}
          onClick={props.onRetry}
        >
          Retry Response
        </button>
      ) : (
        <ReplyActionBar
          shown={props.actionsShown}
          withRetry={failure === null}
          messageId={message.id}
          personaName={persona.name}
          text={shown.markdown}
          typing={props.typing}
          vote={vote}
          onVote={(choice) => {
            // The pressed button is disabled next: keep the focus (and so
            // the action bar) on the card, right above the reasons.
            card.current?.focus();
            props.votes?.cast(message, choice, voteContext);
          }}
          onRetry={props.onRetry}
        />
      )}
    </article>
  );
}
