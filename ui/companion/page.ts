/**
 * The window's one companion session and one badge session, over the
 * page's account and cloud client. `awardBadge` and `recordDiscovery` are
 * how other features (devil mode, the captcha gauntlet, the daily page)
 * earn badges and report discoveries.
 */
import { pageAccount } from "../account/index.ts";
import { cloud } from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import { badgeAccount } from "./badges/badgeAccount.ts";
import { BadgeSession } from "./badges/badgeSession.ts";
import { companionAccount } from "./companionAccount.ts";
import { CompanionSession, type CompanionPage } from "./companionSession.ts";
import { MalwarePrank } from "./prank/malwarePrank.ts";
import { widgetShell } from "./widgetMirror.ts";

export const CROWD_SIZE = 3;

let companions: CompanionSession | null = null;
let badges: BadgeSession | null = null;
let prank: MalwarePrank | null = null;

export function pagePrank(): MalwarePrank {
  prank ??= new MalwarePrank();
  return prank;
}

function browserPage(): CompanionPage {
  return {
    events: window,
    hidden: () => document.visibilityState === "hidden",
    onVisibilityChange(listener) {
      const changed = () => listener(false);
      const leaving = () => listener(true);
      document.addEventListener("visibilitychange", changed);
      window.addEventListener("pagehide", leaving);
      return () => {
        document.removeEventListener("visibilitychange", changed);
        window.removeEventListener("pagehide", leaving);
      };
    },
    removeLegacyKey: (key) => {
      try {
        localStorage.removeItem(key);
      } catch {
        // storage unavailable: nothing to remove
      }
    },
  };
}

export function pageBadges(): BadgeSession {
  if (!badges) {
    const account = pageAccount();
    badges = new BadgeSession({
      account: badgeAccount(account.store),
      db: cloud().db,
      notify: (notice) => notices.show(notice),
    });
    const session = badges;
    account.setAchievementHandler((id) => session.unlockAchievement(id));
  }
  return badges;
}

export function pageCompanions(): CompanionSession {
  if (!companions) {
    companions = new CompanionSession({
      account: companionAccount(pageAccount().store),
      db: cloud().db,
      page: browserPage(),
      notify: (notice) => notices.show(notice),
      widget: () => widgetShell(),
    });
    const session = companions;
    // "It's a Crowd!": three companions or more.
    session.subscribe(() => {
      if (session.companions().length >= CROWD_SIZE)
        pageBadges().awardBadge("crowd");
    });
  }
  return companions;
}

/** Earns a badge for the signed-in account (once; later calls do nothing). */
export function awardBadge(id: string): void {
  pageBadges().awardBadge(id);
}

/** The discoveries and their announcement (devil mode pauses while one shows). */
export function pageDiscoveries() {
  return pageBadges().discoveries;
}

/** Records a hidden discovery; a new one is announced. */
export function recordDiscovery(id: string): void {
  pageBadges().discoveries.record(id);
}
