/**
 * Platform achievements on the mobile shell, for people signed in through
 * its game service: eight badges map to achievements, each unlocked at most
 * once per run and retried twice (after 2 and 5 seconds) unless the unlock
 * waits for the person to sign in to the game service by hand. Builds
 * without the shell have no games plugin and unlock nothing.
 */
import type { Clock } from "../timers.ts";

export const ACHIEVEMENTS: Readonly<Record<string, string>> = {
  single_bot: "achievement_single_bot",
  crowd: "achievement_its_crowded",
  weekly_hero: "achievement_weekly_hero",
  glitch_hunter: "achievement_glitch_hunter",
  superstar: "achievement_superstar",
  high_roller: "achievement_high_roller",
  killer_survivor: "achievement_exorcist",
  void_walker: "achievement_void_walker",
};

const RETRY_AFTER_MS = [2_000, 5_000] as const;

export interface UnlockAnswer {
  readonly unlocked?: boolean;
  /** The platform asks the person to sign in first; retrying will not help. */
  readonly needsSignIn?: boolean;
}

export interface GamesPlugin {
  unlockAchievement(option: { id: string }): Promise<UnlockAnswer>;
}

type ShellWindow = {
  readonly Capacitor?: { readonly Plugins?: Record<string, unknown> };
};

export function gamesPlugin(
  win: ShellWindow = globalThis as ShellWindow,
): GamesPlugin | undefined {
  const plugin = win.Capacitor?.Plugins?.["GlimmetGames"] as
    Partial<GamesPlugin> | undefined;
  return typeof plugin?.unlockAchievement === "function"
    ? (plugin as GamesPlugin)
    : undefined;
}

export class AchievementUnlocker {
  private readonly started = new Set<string>();

  constructor(
    private readonly plugin: () => GamesPlugin | undefined,
    private readonly clock: Clock,
  ) {}

  /** Unlocks the achievement a badge maps to (if any). */
  forBadge(badgeId: string): void {
    const id = ACHIEVEMENTS[badgeId];
    if (id) this.unlock(id);
  }

  /** Unlocks `id` once per run. */
  unlock(id: string): void {
    if (this.started.has(id) || !this.plugin()) return;
    this.started.add(id);
    this.attempt(id, 0);
  }

  private attempt(id: string, tried: number): void {
    const plugin = this.plugin();
    if (!plugin) return;
    const retry = () => {
      const wait = RETRY_AFTER_MS[tried];
      if (wait !== undefined)
        this.clock.set(() => this.attempt(id, tried + 1), wait);
    };
    plugin.unlockAchievement({ id }).then(
      (answer) => {
        if (answer?.unlocked || answer?.needsSignIn) return;
        retry();
      },
      (error: unknown) => {
        console.warn(`Achievement ${id} could not be unlocked:`, error);
        retry();
      },
    );
  }
}
