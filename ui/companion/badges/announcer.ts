/**
 * Announces each newly earned badge once per device. The device keeps the
 * list as of the last announcement; badges earned while the account record
 * loads, or already there at the first look after it loaded, are taken in
 * silently. The announced list is read before it is written, so a guest,
 * whose earned and announced lists share one key, is announced to as well.
 */
import {
  localText,
  type NoticeInput,
} from "../../foundation/notices/notices.ts";
import {
  ACCOUNT_KEYS,
  LOCAL_KEYS,
  readKey,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import type { BadgeAccountState } from "./badgeAccount.ts";
import { badgeOf, normalisedBadges } from "./badgeTable.ts";

export const BADGE_NOTICE_MS = 5_000;

export function badgeNotice(id: string): NoticeInput {
  return {
    kind: "success",
    ...localText("badge_achieved", { name: badgeOf(id)?.noticeName ?? id }),
    icon: "🏅",
    durationMs: BADGE_NOTICE_MS,
    style: "dark",
  };
}

const announcedKey = (state: BadgeAccountState) =>
  state.guest || !state.uid
    ? LOCAL_KEYS.badgesGuest
    : ACCOUNT_KEYS.badges(state.uid);

export class BadgeAnnouncer {
  /** The account (user key) whose first look after loading was taken. */
  private looked: string | null | undefined = undefined;
  private lastList: readonly string[] | null = null;
  private lastLoaded = false;
  /** Announced in this run: a badge that flickers out and back is not told twice. */
  private told = new Set<string>();

  constructor(
    private readonly notify: (notice: NoticeInput) => void,
    private readonly announced: (id: string) => void = () => {},
  ) {}

  /** After a reset every badge may be announced again. */
  forget(): void {
    this.told = new Set();
  }

  /** Call on every account change; acts when the earned list changed. */
  evaluate(state: BadgeAccountState): void {
    const firstLook = this.looked !== state.userKey;
    if (
      !firstLook &&
      state.badges === this.lastList &&
      state.profileLoaded === this.lastLoaded
    )
      return;
    this.lastList = state.badges;
    this.lastLoaded = state.profileLoaded;
    const key = announcedKey(state);
    const earned = [...state.badges];
    const loading = state.uid !== null && !state.profileLoaded;
    if (loading) {
      writeKey(key, earned);
      return;
    }
    if (firstLook) {
      this.looked = state.userKey;
      this.told = new Set();
      writeKey(key, earned);
      return;
    }
    const before = new Set(normalisedBadges(readKey(key)));
    for (const id of normalisedBadges(earned)) {
      if (before.has(id) || this.told.has(id)) continue;
      this.told.add(id);
      this.notify(badgeNotice(id));
      this.announced(id);
    }
    writeKey(key, earned);
  }
}
