import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import {
  fill,
  translate,
  translator,
} from "../../foundation/i18n/translate.ts";
import { PersonaSelectorRow } from "../personas/PersonaSelectorRow.tsx";
import type { PersonaKey } from "../personas/personaTable.ts";
import { SingleModeToggle } from "../personas/SingleModeToggle.tsx";
import {
  composerPill,
  inputDisabled,
  placeholderKey,
  sendButton,
  type ComposerFlags,
} from "./composerRules.ts";
import type {
  AttachmentSeam,
  AttachmentSlot,
  ChipAttachment,
} from "./seams.ts";
import { useBackStep } from "../../foundation/platform/backButton.ts";

export const MESSAGE_INPUT_ID = "message-input";

export type ComposerAttachment = ChipAttachment;

export interface ComposerProps {
  language: string;
  flags: ComposerFlags;
  text: string;
  onTextChange: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
  singleMode: boolean;
  selectedPersona: PersonaKey;
  onToggleSingle: () => void;
  onPickPersona: (persona: PersonaKey) => void;
  quickReplies: readonly string[];
  onQuickReply: (text: string) => void;
  attachment: ComposerAttachment | null;
  onRemoveAttachment: () => void;
  attachments?: AttachmentSeam | undefined;
  /** Where a chosen file goes: the pending attachment. */
  attachmentSlot?: AttachmentSlot | undefined;
  /** The service is reachable; while not, sends wait for it. */
  online?: boolean;
  /** Prompts waiting for the running turn, oldest first. */
  queued?: readonly string[];
}

/** The tallest the prompt field grows before it scrolls, in lines. */
const MAX_LINES = 8;

/** The prompt bar at the bottom of the workspace. */
export function Composer(props: ComposerProps) {
  const { flags } = props;
  const t = translator(props.language);
  const [attachOpen, setAttachOpen] = useState(false);
  useBackStep(
    "attachmentMenu",
    () => attachOpen && (setAttachOpen(false), true),
  );
  const pill = composerPill(flags);
  const button = sendButton({
    typing: flags.typing,
    text: props.text,
    attachmentPending: props.attachment !== null,
    attachmentProcessing: props.attachment?.processing === true,
  });

  const field = useRef<HTMLTextAreaElement>(null);
  // The field grows with its text (pasted code keeps its lines), up to a cap.
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.style.height = "auto";
    const line = parseFloat(getComputedStyle(element).lineHeight) || 20;
    const cap = line * MAX_LINES + 16;
    element.style.height = `${Math.min(element.scrollHeight, cap)}px`;
  }, [props.text]);

  // Enter sends, Shift+Enter starts a new line; the field keeps the focus.
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    if (event.nativeEvent.isComposing) return;
    event.preventDefault();
    props.onSend();
  };
  const queued = props.queued ?? [];
  const toggle = (
    <SingleModeToggle
      singleMode={props.singleMode}
      language={props.language}
      onToggle={props.onToggleSingle}
    />
  );
  const online = props.online ?? true;

  const pick = (kind: "photo" | "file") => {
    setAttachOpen(false);
    props.attachments?.pick(kind);
  };

  return (
    <div className="space-y-2 border-t border-slate-200 bg-white/90 px-4 py-3 dark:border-slate-800 dark:bg-slate-950/90">
      {/* In single-persona mode the toggle heads the selector row; otherwise
          it sits beside the field, leaving the conversation the room. */}
      {props.singleMode ? (
        <div className="flex flex-wrap items-center gap-2">
          {toggle}
          <PersonaSelectorRow
            selected={props.selectedPersona}
            onPick={props.onPickPersona}
            label="Persona"
          />
        </div>
      ) : null}
      {pill ? (
        <span className="inline-block rounded-full bg-fuchsia-100 px-3 py-0.5 text-xs font-bold text-fuchsia-800 dark:bg-fuchsia-950 dark:text-fuchsia-200">
          {pill}
        </span>
      ) : null}
      {props.quickReplies.length > 0 ? (
        <div
          className="flex flex-wrap gap-2"
          aria-label={t("composer_quick_replies")}
        >
          {props.quickReplies.map((reply) => (
            <button
              key={reply}
              type="button"
              className="btn-secondary"
              // The story answers one turn at a time: its replies wait
              // until the running turn is done.
              disabled={flags.typing || flags.autoTyping}
              onClick={() => props.onQuickReply(reply)}
            >
              {reply}
            </button>
          ))}
        </div>
      ) : null}
      <div className="flex items-center gap-2">
        {props.singleMode ? null : toggle}
        <div className="relative">
          {props.attachments && props.attachmentSlot
            ? props.attachments.pickers(props.attachmentSlot)
            : null}
          <button
            type="button"
            className="btn-secondary"
            title={
              queued.length > 0
                ? t("composer_attach_waiting")
                : t("composer_attach_photo")
            }
            aria-label={t("composer_attach")}
            aria-haspopup="menu"
            aria-expanded={attachOpen}
            disabled={queued.length > 0}
            onClick={() => setAttachOpen((open) => !open)}
          >
            📎
          </button>
          {attachOpen ? (
            <div
              role="menu"
              aria-label={t("composer_attach")}
              onKeyDown={(event) => {
                if (event.key !== "Escape") return;
                // Closes the menu only, not a running send.
                event.stopPropagation();
                setAttachOpen(false);
              }}
              className="absolute bottom-full left-0 mb-2 flex flex-col rounded-xl border border-slate-200 bg-white p-1 shadow-lg dark:border-slate-700 dark:bg-slate-900"
            >
              <button
                type="button"
                role="menuitem"
                className="tab-button"
                onClick={() => pick("photo")}
              >
                {t("composer_photo")}
              </button>
              <button
                type="button"
                role="menuitem"
                className="tab-button"
                onClick={() => pick("file")}
              >
                {t("composer_file")}
              </button>
            </div>
          ) : null}
        </div>
        {props.attachment && props.attachments?.chip ? (
          props.attachments.chip(props.attachment, props.onRemoveAttachment)
        ) : props.attachment ? (
          <span className="inline-flex items-center gap-1 rounded-lg bg-slate-100 px-2 py-1 text-xs dark:bg-slate-800">
            📎 {props.attachment.name ?? props.attachment.type}
            <button
              type="button"
              aria-label={t("composer_remove_attachment")}
              onClick={props.onRemoveAttachment}
            >
              ✕
            </button>
          </span>
        ) : null}
        <textarea
          ref={field}
          id={MESSAGE_INPUT_ID}
          rows={1}
          aria-label={t("composer_message")}
          aria-describedby={
            !online || queued.length > 0 ? "composer-status" : undefined
          }
          autoComplete="off"
          className="text-field flex-1 resize-none leading-6"
          placeholder={translate(placeholderKey(flags), props.language)}
          value={props.text}
          disabled={inputDisabled(flags)}
          onChange={(event) => props.onTextChange(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {button.kind === "stop" ? (
          <button
            type="button"
            className="btn-primary"
            aria-label={t("composer_stop")}
            onClick={() => {
              props.onStop();
              field.current?.focus();
            }}
          >
            ■
          </button>
        ) : (
          <button
            type="button"
            className="btn-primary"
            aria-label={t("composer_send")}
            disabled={button.disabled}
            onClick={() => {
              props.onSend();
              field.current?.focus();
            }}
          >
            ➤
          </button>
        )}
      </div>
      {!online || queued.length > 0 ? (
        <p
          id="composer-status"
          role="status"
          className="text-xs text-amber-700 dark:text-amber-300"
          data-composer-status={online ? "queued" : "offline"}
        >
          {!online
            ? translate("composer_offline_note", props.language)
            : queued.length === 1
              ? translate("composer_queued_one", props.language)
              : fill(translate("composer_queued_many", props.language), {
                  count: queued.length,
                })}
        </p>
      ) : null}
      <p className="text-center text-xs text-slate-500 dark:text-slate-400">
        {translate("ai_disclaimer", props.language)}
      </p>
    </div>
  );
}
