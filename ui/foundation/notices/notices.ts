/**
 * Notices: transient messages (success, error, plain) with an optional id,
 * icon, duration and style. Showing a notice with the id of one on screen replaces
 * it in place and restarts its time.
 */
import { browserScheduler, type Scheduler } from "../startup/screen.ts";

export type NoticeKind = "success" | "error" | "plain";
/** "dark": the badges' and the captcha's own look, whatever the kind. */
export type NoticeStyle = "dark";

export interface NoticeInput {
  readonly kind?: NoticeKind;
  readonly text: string;
  readonly id?: string;
  readonly icon?: string;
  readonly durationMs?: number;
  readonly style?: NoticeStyle;
}

export interface Notice {
  readonly id: string;
  readonly kind: NoticeKind;
  readonly text: string;
  readonly icon?: string;
  readonly style?: NoticeStyle;
}

export const DEFAULT_NOTICE_MS = 4_000;

export interface NoticeStore {
  show(input: NoticeInput): string;
  dismiss(id: string): void;
  list(): readonly Notice[];
  subscribe(listener: () => void): () => void;
}

export function createNoticeStore(
  scheduler: Scheduler = browserScheduler,
): NoticeStore {
  let notices: readonly Notice[] = [];
  let counter = 0;
  const timers = new Map<string, unknown>();
  const listeners = new Set<() => void>();
  const emit = () => listeners.forEach((listener) => listener());

  const dismiss = (id: string) => {
    const timer = timers.get(id);
    if (timer !== undefined) scheduler.clear(timer);
    timers.delete(id);
    const remaining = notices.filter((notice) => notice.id !== id);
    if (remaining.length !== notices.length) {
      notices = remaining;
      emit();
    }
  };

  return {
    show(input) {
      const id = input.id ?? `notice-${++counter}`;
      const notice: Notice = {
        id,
        kind: input.kind ?? "plain",
        text: input.text,
        ...(input.icon !== undefined ? { icon: input.icon } : {}),
        ...(input.style !== undefined ? { style: input.style } : {}),
      };
      const at = notices.findIndex((n) => n.id === id);
      notices =
        at === -1
          ? [...notices, notice]
          : notices.map((n, i) => (i === at ? notice : n));
      const previous = timers.get(id);
      if (previous !== undefined) scheduler.clear(previous);
      timers.set(
        id,
        scheduler.set(() => dismiss(id), input.durationMs ?? DEFAULT_NOTICE_MS),
      );
      emit();
      return id;
    },
    dismiss,
    list: () => notices,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The application's notices. */
export const notices: NoticeStore = createNoticeStore();
