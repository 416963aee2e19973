/** One persona's place in its turn's one streamed request (turnStreams.ts). */
export interface TurnSeat {
  /** Sends this streamed chat request with the turn's; the first call of a seat counts. */
  open(
    path: string,
    init: RequestInit,
    fetch: (path: string, init: RequestInit) => Promise<Response>,
  ): Promise<Response>;
  /** This persona asks no stream of the turn. */
  pass(): void;
}
