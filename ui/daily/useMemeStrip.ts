/**
 * The meme strip's state: the selected day, the style, the person's edits,
 * the time tunnel's mode, range and pins. Each device-kept value is written
 * back as it changes.
 */
import { useCallback, useMemo, useState } from "react";
import { addDays } from "./days.ts";
import type { CaptionOverride } from "./meme.ts";
import {
  memeStorage,
  type Captions,
  type MemeStorage,
  type MemeStyle,
  type TimelineMode,
} from "./memeStorage.ts";
import {
  pinnedDays,
  rangeDays,
  recentDays,
  withPin,
  withoutPin,
} from "./timeline.ts";

export interface MemeStripState {
  readonly today: string;
  readonly selected: string;
  readonly style: MemeStyle;
  readonly captions: Captions;
  readonly mode: TimelineMode;
  readonly range: { readonly start: string; readonly end: string };
  readonly pins: readonly string[];
  /** The time tunnel's days for the current mode. */
  readonly days: readonly string[];
}

export interface MemeStripActions {
  select(day: string): void;
  setStyle(style: MemeStyle): void;
  /** Sets (or, with undefined, removes) fields of the selected day's override. */
  edit(change: Partial<Record<keyof CaptionOverride, unknown>>): void;
  resetDay(): void;
  setMode(mode: TimelineMode): void;
  setRange(range: { start: string; end: string }): void;
  pin(day: string): void;
  unpin(day: string): void;
}

export function useMemeStrip(
  today: string,
  storage: MemeStorage = defaultStorage(),
): [MemeStripState, MemeStripActions] {
  const [selected, setSelected] = useState(() => storage.selectedDay(today));
  const [style, setStyleState] = useState(() => storage.style());
  const [captions, setCaptions] = useState(() => storage.captions());
  const [mode, setModeState] = useState(() => storage.mode());
  const [range, setRangeState] = useState(() => ({
    start: addDays(today, -6),
    end: today,
  }));
  const [pins, setPins] = useState<readonly string[]>(() => storage.pins());

  const days = useMemo(
    () =>
      mode === "recent"
        ? recentDays(today)
        : mode === "range"
          ? rangeDays(range.start, range.end)
          : pinnedDays(pins),
    [mode, today, range, pins],
  );

  const changeCaptions = useCallback(
    (next: Captions) => {
      setCaptions(next);
      storage.write("captions", next);
    },
    [storage],
  );

  const actions: MemeStripActions = {
    select(day) {
      setSelected(day);
      storage.write("selectedDay", day);
    },
    setStyle(next) {
      setStyleState(next);
      storage.write("style", next);
    },
    edit(change) {
      const current: Record<string, unknown> = { ...captions[selected] };
      for (const [field, value] of Object.entries(change)) {
        if (value === undefined) delete current[field];
        else current[field] = value;
      }
      changeCaptions({ ...captions, [selected]: current as CaptionOverride });
    },
    resetDay() {
      const { [selected]: _removed, ...rest } = captions;
      changeCaptions(rest);
    },
    setMode(next) {
      setModeState(next);
      storage.write("mode", next);
    },
    setRange: setRangeState,
    pin(day) {
      const next = withPin(pins, day);
      if (next.length === pins.length) return;
      setPins(next);
      storage.write("pins", next);
    },
    unpin(day) {
      const next = withoutPin(pins, day);
      setPins(next);
      storage.write("pins", next);
    },
  };
  return [
    { today, selected, style, captions, mode, range, pins, days },
    actions,
  ];
}

let pageStorage: MemeStorage | undefined;
function defaultStorage(): MemeStorage {
  pageStorage ??= memeStorage();
  return pageStorage;
}
