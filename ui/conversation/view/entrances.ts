/**
 * Cards come in one after another when their turn appears. A card drawn
 * later (scrolled into view) joins its turn's entrance where it stands by
 * then, so a turn drawn long after it appeared is simply there.
 */

/** Seconds one card takes to come in (`.reply-card-in` in view.css). */
export const ENTRANCE_S = 0.35;
/** Seconds between the cards of one turn. */
export const CARD_DELAY_S = 0.1;

export interface Entrances {
  /** When what `key` names appeared: the view's opening for what it showed then. */
  startOf(key: string): number;
}

export function createEntrances(
  present: Iterable<string>,
  now: () => number = () => performance.now(),
): Entrances {
  const opened = now();
  const started = new Map<string, number>();
  for (const key of present) started.set(key, opened);
  return {
    startOf(key) {
      let at = started.get(key);
      if (at === undefined) {
        at = now();
        started.set(key, at);
      }
      return at;
    },
  };
}

/**
 * The animation delay, in seconds (negative once under way), of the card
 * at `position` of a turn that appeared at `start`; null when its entrance
 * is over by `now`.
 */
export function entranceDelay(
  start: number,
  position: number,
  now: number,
): number | null {
  const delay = position * CARD_DELAY_S - (now - start) / 1000;
  return delay + ENTRANCE_S > 0 ? delay : null;
}
