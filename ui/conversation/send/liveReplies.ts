/**
 * The text of replies still being written, by message id: the routing adds
 * each piece as it arrives, the reply's card reads it, and the entry goes
 * once the stored reply takes its place. Keyed by the placeholder's id, a
 * piece can only ever show in its own card, whichever conversation is open.
 */
export interface LiveReplies {
  /** What has arrived of the reply so far ("" when nothing). */
  text(messageId: string): string;
  /** Called after each piece for that reply; returns the unsubscribe. */
  subscribe(messageId: string, listener: () => void): () => void;
}

export interface LiveReplyWriter extends LiveReplies {
  append(messageId: string, piece: string): void;
  /** The stored reply took over (or the send was stopped). */
  clear(messageId: string): void;
  clearAll(): void;
}

export function createLiveReplies(): LiveReplyWriter {
  const texts = new Map<string, string>();
  const listeners = new Map<string, Set<() => void>>();
  const tell = (messageId: string) =>
    listeners.get(messageId)?.forEach((listener) => listener());
  return {
    text: (messageId) => texts.get(messageId) ?? "",
    subscribe(messageId, listener) {
      let set = listeners.get(messageId);
      if (!set) listeners.set(messageId, (set = new Set()));
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0) listeners.delete(messageId);
      };
    },
    append(messageId, piece) {
      texts.set(messageId, (texts.get(messageId) ?? "") + piece);
      tell(messageId);
    },
    clear(messageId) {
      if (texts.delete(messageId)) tell(messageId);
    },
    clearAll() {
      const ids = [...texts.keys()];
      texts.clear();
      ids.forEach(tell);
    },
  };
}
