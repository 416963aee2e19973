/**
 * What the person opened inside the conversation (a long prompt expanded,
 * a reasoning shown), by message: it stays open when its turn is scrolled
 * away and drawn again.
 */
import { useCallback, useSyncExternalStore } from "react";

export interface OpenedParts {
  isOpen(key: string): boolean;
  toggle(key: string): void;
  subscribe(listener: () => void): () => void;
}

export function createOpenedParts(): OpenedParts {
  const open = new Set<string>();
  const listeners = new Set<() => void>();
  return {
    isOpen: (key) => open.has(key),
    toggle(key) {
      if (!open.delete(key)) open.add(key);
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Whether `key` is open, and the toggle; redraws the caller only when it flips. */
export function useOpened(
  parts: OpenedParts,
  key: string,
): [boolean, () => void] {
  const isOpen = useCallback(() => parts.isOpen(key), [parts, key]);
  const open = useSyncExternalStore(parts.subscribe, isOpen);
  const toggle = useCallback(() => parts.toggle(key), [parts, key]);
  return [open, toggle];
}
