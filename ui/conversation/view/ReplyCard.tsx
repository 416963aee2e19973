import { memo, useMemo, useRef, useState } from "react";
import { ReplyDiagnosticsPanel } from "../reply/ReplyDiagnosticsPanel.tsx";
import { brokenReply, replyFailure } from "../reply/replyFailure.ts";
import { readStoredReply } from "../reply/storedReply.ts";
import { PersonaIcon } from "../personas/PersonaIcon.tsx";
import { PERSONAS, type PersonaKey } from "../personas/personaTable.ts";
import { fill, translate } from "../../foundation/i18n/translate.ts";
import { writeClipboardText } from "../../foundation/platform/clipboard.ts";
import { useActionsShown } from "./actionBarState.ts";
import { entranceDelay } from "./entrances.ts";
import { LiveReply } from "./LiveReply.tsx";
import { LoadingBackdrop } from "./LoadingBackdrop.tsx";
import { ReplyActionBar } from "./ReplyActionBar.tsx";
import { ReplyBody } from "./ReplyBody.tsx";
import { FailureNotice } from "./FailureNotice.tsx";
import { isKeyError } from "./replyText.ts";
import type { VoteContext, VoteSeam } from "./seams.ts";
import { useTyping, type TurnActions } from "./turnActions.ts";
import type { ShownMessage } from "./viewTypes.ts";

export interface ReplyCardProps {
  message: ShownMessage & { readonly persona: PersonaKey };
  /** Position in the turn: cards come in one after another. */
  position: number;
  language: string;
  administrator: boolean;
  actions: TurnActions;
  votes?: VoteSeam | undefined;
  /** The open conversation (null in temporary mode), for votes. */
  chatId: string | null;
  /** The nearest prompt before the reply, for votes. */
  prompt: string | null;
}

/**
 * One persona's reply in a turn. Drawn again only when its own record, its
 * vote or its action bar changes.
 */
export const ReplyCard = memo(function ReplyCard(props: ReplyCardProps) {
  const { message, actions } = props;
  const persona = PERSONAS[message.persona];
  const loading = message.status === "loading";
  const shown = useMemo(
    () => readStoredReply(message.content, props.administrator),
    [message.content, props.administrator],
  );
  const failure = useMemo(
    () =>
      loading
        ? null
        : (replyFailure(message.content, persona.name) ??
          brokenReply(message.errorInfo)),
    [loading, message.content, message.errorInfo, persona.name],
  );
  const vote = props.votes?.voteOf(message) ?? null;
  const voteContext: VoteContext = {
    chatId: props.chatId,
    prompt: props.prompt,
  };
  const actionsShown = useActionsShown(actions.bar, message.id);
  const [entrance] = useState(() =>
    entranceDelay(
      actions.entrances.startOf(message.id),
      props.position,
      performance.now(),
    ),
  );
  const card = useRef<HTMLElement>(null);
  const retry = () => actions.retry(message.id, message.persona);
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
      className={`${entrance !== null ? "reply-card-in " : ""}relative flex min-w-0 flex-col gap-2 rounded-2xl border-2 bg-white p-3 shadow-sm dark:bg-slate-900`}
      style={{
        borderColor: persona.accent,
        ...(entrance !== null ? { animationDelay: `${entrance}s` } : {}),
      }}
      onMouseEnter={() => actions.bar.enter("hovered", message.id, true)}
      onMouseLeave={() => actions.bar.enter("hovered", message.id, false)}
      onPointerDown={() => actions.bar.enter("pressed", message.id, true)}
      // Reachable by keyboard: focusing the card shows its action bar.
      tabIndex={0}
      onFocus={() => actions.bar.enter("focused", message.id, true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null))
          actions.bar.enter("focused", message.id, false);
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
        <LiveReply
          messageId={message.id}
          waiting={
            <div className="relative grid min-h-24 place-items-center">
              <LoadingBackdrop persona={message.persona} />
              <span
                role="status"
                aria-label={fill(translate("reply_thinking", props.language), {
                  name: persona.name,
                })}
                className="h-6 w-6 animate-spin rounded-full border-2 border-slate-300 border-t-indigo-600"
              />
            </div>
          }
        />
      ) : (
        <>
          <ReplyBody
            markdown={shown.markdown}
            thinkingLayout={message.persona === "thinking"}
            onExpand={() => actions.preview(message.persona, shown.markdown)}
            opened={actions.opened}
            messageId={message.id}
          />
          {failure ? (
            <FailureNotice
              language={props.language}
              reason={failure.reason}
              onRetry={retry}
            />
          ) : null}
          {shown.failure ? (
            <ReplyDiagnosticsPanel
              failure={shown.failure}
              copyText={writeClipboardText}
              language={props.language}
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
            onClick={() => actions.openSettings("general")}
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
        <LoadingRetry onRetry={retry} />
      ) : (
        <ReplyActionBar
          shown={actionsShown}
          withRetry={failure === null}
          messageId={message.id}
          personaName={persona.name}
          text={shown.markdown}
          language={props.language}
          vote={vote}
          onVote={(choice) => {
            // The pressed button is disabled next: keep the focus (and so
            // the action bar) on the card, right above the reasons.
            card.current?.focus();
            props.votes?.cast(message, choice, voteContext);
          }}
          onRetry={retry}
        />
      )}
    </article>
  );
});

/** Under a card still loading; waits while a send runs. */
function LoadingRetry(props: { onRetry: () => void }) {
  const typing = useTyping();
  return (
    <button
      type="button"
      className="btn-secondary self-start"
      disabled={typing}
      onClick={props.onRetry}
    >
      Retry Response
    </button>
  );
}
