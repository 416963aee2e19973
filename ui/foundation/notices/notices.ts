/**
 * Notices: transient messages (success, error, plain) with an optional id,
 * icon, duration, style and one action button. Showing a notice with the id
 * of one on screen replaces it in place and restarts its time. `onClose`
 * learns how a notice went: its action was pressed, its time ran out, or it
 * was dismissed or replaced.
 */
import { browserScheduler, type Scheduler } from "../startup/screen.ts";
import { fill, translate, type TextKey } from "../i18n/translate.ts";

export type NoticeKind = "success" | "error" | "plain";
/** "dark": the badges' and the captcha's own look, whatever the kind. */
export type NoticeStyle = "dark";
export type NoticeClose = "action" | "timeout" | "dismissed";

export interface NoticeAction {
  readonly label: string;
  readonly run: () => void;
}

/** A notice's text from the tables, shown in the page's language. */
export interface NoticeText {
  readonly key: TextKey;
  readonly values?: Readonly<Record<string, string | number>>;
}

export interface NoticeInput {
  readonly kind?: NoticeKind;
  /** The English text; what is shown unless `local` names a table text. */
  readonly text: string;
  readonly local?: NoticeText;
  readonly id?: string;
  readonly icon?: string;
  readonly durationMs?: number;
  readonly style?: NoticeStyle;
  readonly action?: NoticeAction;
  readonly onClose?: (how: NoticeClose) => void;
}

export interface Notice {
  readonly id: string;
  readonly kind: NoticeKind;
  readonly text: string;
  readonly local?: NoticeText;
  readonly icon?: string;
  readonly style?: NoticeStyle;
  readonly action?: NoticeAction;
}

/** A notice's text and English form from one table key. */
export function localText(
  key: TextKey,
  values: Readonly<Record<string, string | number>> = {},
): Pick<NoticeInput, "text" | "local"> {
  return { text: fill(translate(key), values), local: { key, values } };
}

/** What a notice reads in `language`. */
export function noticeText(notice: Notice, language: string): string {
  return notice.local
    ? fill(translate(notice.local.key, language), notice.local.values ?? {})
    : notice.text;
}

export const DEFAULT_NOTICE_MS = 4_000;

export interface NoticeStore {
  show(input: NoticeInput): string;
  dismiss(id: string): void;
  /** Runs a notice's action and closes it. */
  act(id: string): void;
  list(): readonly Notice[];
  subscribe(listener: () => void): () => void;
}

export function createNoticeStore(
  scheduler: Scheduler = browserScheduler,
): NoticeStore {
  let notices: readonly Notice[] = [];
  let counter = 0;
  const timers = new Map<string, unknown>();
  const closers = new Map<string, (how: NoticeClose) => void>();
  const listeners = new Set<() => void>();
  const emit = () => listeners.forEach((listener) => listener());

  const close = (id: string, how: NoticeClose) => {
    const timer = timers.get(id);
    if (timer !== undefined) scheduler.clear(timer);
    timers.delete(id);
    const closer = closers.get(id);
    closers.delete(id);
    const remaining = notices.filter((notice) => notice.id !== id);
    if (remaining.length !== notices.length) {
      notices = remaining;
      emit();
    }
    closer?.(how);
  };
  const dismiss = (id: string) => close(id, "dismissed");

  return {
    show(input) {
      const id = input.id ?? `notice-${++counter}`;
      const notice: Notice = {
        id,
        kind: input.kind ?? "plain",
        text: input.text,
        ...(input.local !== undefined ? { local: input.local } : {}),
        ...(input.icon !== undefined ? { icon: input.icon } : {}),
        ...(input.style !== undefined ? { style: input.style } : {}),
        ...(input.action !== undefined ? { action: input.action } : {}),
      };
      // The notice it replaces is closed for whoever waits on it.
      const replaced = closers.get(id);
      closers.delete(id);
      if (input.onClose) closers.set(id, input.onClose);
      const at = notices.findIndex((n) => n.id === id);
      notices =
        at === -1
          ? [...notices, notice]
          : notices.map((n, i) => (i === at ? notice : n));
      const previous = timers.get(id);
      if (previous !== undefined) scheduler.clear(previous);
      timers.set(
        id,
        scheduler.set(
          () => close(id, "timeout"),
          input.durationMs ?? DEFAULT_NOTICE_MS,
        ),
      );
      emit();
      replaced?.("dismissed");
      return id;
    },
    dismiss,
    act(id) {
      const action = notices.find((notice) => notice.id === id)?.action;
      if (!action) return;
      close(id, "action");
      action.run();
    },
    list: () => notices,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The application's notices. */
export const notices: NoticeStore = createNoticeStore();
