/**
 * The send generation: advanced by every send, retry, cancel and account
 * change. Work that belongs to an older generation, or to an account that is
 * no longer signed in, must not touch the window or the database any more.
 */
export class SendGuard {
  private current = 0;
  private sender: string | null = null;

  constructor(private readonly signedIn: () => string | null) {}

  /** A new send (or retry) by the signed-in account; returns its generation. */
  advance(): number {
    this.sender = this.signedIn();
    return ++this.current;
  }

  /** Cancel or account change: older work stops, no new send starts. */
  supersede(): void {
    this.current++;
  }

  generation(): number {
    return this.current;
  }

  /** Same account signed in, it made the latest send, and no newer generation. */
  isCurrent(generation: number): boolean {
    const uid = this.signedIn();
    return uid !== null && uid === this.sender && generation === this.current;
  }
}
