/**
 * Earned badges of the signed-in account: awarding (written to the account
 * record at once, so a snapshot arriving meanwhile cannot take an award
 * back), the announcer, Welcome at start, Weekly Hero from the visit log,
 * the reset, the hidden discoveries and the two press counters.
 */
import {
  serverTimestamp,
  type CloudDatabase,
} from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  ACCOUNT_KEYS,
  LOCAL_KEYS,
  writeKey,
} from "../../foundation/storage/localKeys.ts";
import { browserClock, type Clock } from "../timers.ts";
import {
  AchievementUnlocker,
  gamesPlugin,
  type GamesPlugin,
} from "./achievements.ts";
import { BadgeAnnouncer } from "./announcer.ts";
import type { BadgeAccount } from "./badgeAccount.ts";
import { hasBadge, isWeekHero } from "./badgeTable.ts";
import { Discoveries } from "./discoveries.ts";

export const LOGO_PRESSES = 7;
export const NETWORK_NODE_PRESSES = 50;
export const RESET_NOTICE = "Badges reset! 🪲 Welcome survived.";
export const RESET_PLATFORM_NOTE =
  " Google Play Games achievements remain unchanged.";
export const RESET_FAILED =
  "Badge reset failed. Your existing badges were kept.";

export interface BadgeSessionOptions {
  readonly account: BadgeAccount;
  readonly db: Pick<CloudDatabase, "updateDoc" | "setDoc">;
  readonly notify: (notice: NoticeInput) => void;
  readonly clock?: Clock;
  readonly now?: () => Date;
  readonly games?: () => GamesPlugin | undefined;
}

export interface PressState {
  /** Raised by every logo press: the logo overlay plays again. */
  readonly logoRuns: number;
  readonly resetting: boolean;
}

export class BadgeSession {
  readonly discoveries = new Discoveries();
  private readonly announcer: BadgeAnnouncer;
  private readonly achievements: AchievementUnlocker;
  /** Awards made before the account record loaded, per account. */
  private pending: string[] = [];
  private lastKey: string | null | undefined = undefined;
  private welcomed = false;
  private lastVisitLog: readonly string[] | null = null;
  private logoCount = 0;
  private nodeCount = 0;
  private press: PressState = { logoRuns: 0, resetting: false };
  private readonly listeners = new Set<() => void>();
  private readonly stop: () => void;

  constructor(private readonly options: BadgeSessionOptions) {
    const clock = options.clock ?? browserClock;
    this.achievements = new AchievementUnlocker(
      options.games ?? (() => gamesPlugin()),
      clock,
    );
    this.announcer = new BadgeAnnouncer(options.notify, (id) => {
      if (options.account.get().playGames) this.achievements.forBadge(id);
    });
    this.stop = options.account.subscribe(() => this.follow());
    this.follow();
  }

  readonly pressState = (): PressState => this.press;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Unlocks a platform achievement directly (the game sign-in asks for one). */
  unlockAchievement(id: string): void {
    this.achievements.unlock(id);
  }

  /** Earns `id` for the signed-in account; an earned badge changes nothing. */
  awardBadge(id: string): void {
    const state = this.options.account.get();
    if (!state.uid || hasBadge(state.badges, id)) return;
    if (!state.profileLoaded) {
      if (!this.pending.includes(id)) this.pending.push(id);
      return;
    }
    this.store([...state.badges, id]);
  }

  /** "Reset Badge Progress": everything but Welcome goes. */
  async resetBadges(): Promise<void> {
    if (this.press.resetting) return;
    const { account, db, notify } = this.options;
    const state = account.get();
    this.setPress({ resetting: true });
    try {
      if (state.uid) {
        account.setResetPending(true);
        await db.setDoc(
          `users/${state.uid}`,
          { badges: ["welcome"], updatedAt: serverTimestamp() },
          { merge: true },
        );
      }
      this.pending = [];
      this.announcer.forget();
      writeKey(
        state.guest || !state.uid
          ? LOCAL_KEYS.badgesGuest
          : ACCOUNT_KEYS.badges(state.uid),
        ["welcome"],
      );
      account.setBadges(["welcome"]);
      notify({
        kind: "success",
        text: RESET_NOTICE + (state.playGames ? RESET_PLATFORM_NOTE : ""),
      });
    } catch (error) {
      console.error("Badge reset failed:", error);
      account.setResetPending(false);
      notify({ kind: "error", text: RESET_FAILED });
    } finally {
      this.setPress({ resetting: false });
    }
  }

  /** A press on the title logo; the seventh is a discovery. */
  pressLogo(): void {
    this.logoCount += 1;
    this.setPress({ logoRuns: this.press.logoRuns + 1 });
    if (this.logoCount < LOGO_PRESSES) return;
    this.logoCount = 0;
    this.discoveries.record("logo_tacker");
  }

  /** A press on the "Network Node" tile; the fiftieth earns Void Walker. */
  pressNetworkNode(): void {
    this.nodeCount += 1;
    if (this.nodeCount === NETWORK_NODE_PRESSES) this.awardBadge("void_walker");
  }

  dispose(): void {
    this.stop();
  }

  private follow(): void {
    const state = this.options.account.get();
    if (state.userKey !== this.lastKey) {
      this.lastKey = state.userKey;
      this.welcomed = false;
      this.pending = [];
      this.lastVisitLog = null;
    }
    // The announcer looks first: what the account already had is not news.
    this.announcer.evaluate(state);
    if (state.uid && !this.welcomed) {
      // The UI has started for this account.
      this.welcomed = true;
      this.awardBadge("welcome");
    }
    const now = this.options.account.get();
    if (now.uid && now.profileLoaded && this.pending.length > 0) {
      const missing = this.pending.filter((id) => !hasBadge(now.badges, id));
      this.pending = [];
      if (missing.length > 0) this.store([...now.badges, ...missing]);
    }
    if (now.profileLoaded && now.visitLog !== this.lastVisitLog) {
      this.lastVisitLog = now.visitLog;
      if (isWeekHero(now.visitLog, (this.options.now ?? (() => new Date()))()))
        this.awardBadge("weekly_hero");
    }
  }

  /** The new list, locally (announced at once) and in the account record. */
  private store(list: readonly string[]): void {
    const { account, db } = this.options;
    const uid = account.get().uid;
    account.setBadges(list);
    if (!uid) return;
    db.updateDoc(`users/${uid}`, {
      badges: [...list],
      updatedAt: serverTimestamp(),
    }).catch((error: unknown) => console.error("Error saving badges:", error));
  }

  private setPress(patch: Partial<PressState>): void {
    this.press = { ...this.press, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
