import { useCallback, useEffect, useState } from "react";
import type { SafeStorage } from "../../foundation/storage/safeStorage.ts";
import {
  applySelection,
  restoreSelection,
  storeSingleMode,
  type PersonaSelection,
  type SelectionChange,
} from "./selection.ts";

/** The workspace's selection state, with single-persona mode written back on every change. */
export function usePersonaSelection(
  options: { chaosTabActive?: boolean; storage?: SafeStorage } = {},
): [PersonaSelection, (change: SelectionChange) => void] {
  const [state, setState] = useState(() => restoreSelection(options));
  const { storage } = options;
  useEffect(
    () => storeSingleMode(state.singleMode, storage),
    [state.singleMode, storage],
  );
  const change = useCallback(
    (next: SelectionChange) => setState((now) => applySelection(now, next)),
    [],
  );
  return [state, change];
}
