/**
 * The devil-mode game: its own small store (a drain tick re-renders only
 * what reads it), switching on and off, the story's effects, the hazard
 * tick and the drains, souls and items, the stalker, the node's wares, the
 * two fights, the portal and the pause.
 */
import type { NoticeInput } from "../foundation/notices/notices.ts";
import {
  DEVIL_MODE_RUN_KEYS,
  removeKey,
} from "../foundation/storage/localKeys.ts";
import {
  safeStorage,
  type SafeStorage,
} from "../foundation/storage/safeStorage.ts";
import { browserGameClock, RunTimers, type GameClock } from "./runTimers.ts";
import {
  EMERALD_QUEST,
  FIRST_BOSS_HEALTH,
  INITIAL_STATE,
  INVENTORY,
  MAX_ITEMS,
  MAX_SOULS,
  OBJECTIVES,
  SECOND_BOSS_HEALTH,
  STARTED_STATE,
  allWaresBought,
  clampVitality,
  potionsLeft,
  quickRepliesFor,
  type DevilState,
} from "./state.ts";
import {
  scriptedLine,
  scriptedTurn,
  storyHook,
  withEntry,
  type StoryEffect,
} from "./story.ts";
import { CORRUPTION_TEXT, DEATH_LINES, TOAST_IDS, TOASTS } from "./texts.ts";
import { wareById, type TradeGood, type WareId, TRADE_GOODS } from "./wares.ts";

export type AgeGroup = "unknown" | "under13" | "age13Plus";

/** What the game needs from the rest of the window. */
export interface DevilHost {
  /** The signed-in account is a guest. */
  isGuest(): boolean;
  ageGroup(): AgeGroup;
  onAgeChange(listener: () => void): () => void;
  /** Opens the age dialog. */
  askAge(): void;
  awardBadge(id: string): void;
  recordDiscovery(id: string): void;
  /** A discovery's announcement is on screen. */
  discoveryShowing(): boolean;
  onDiscoveryChange(listener: () => void): () => void;
  notify(notice: NoticeInput): void;
  reload(): void;
  /** The mobile shell's app going to the background (false) and back (true). */
  onAppState?(listener: (active: boolean) => void): () => void;
}

/** What the send pipeline lets the story do outside a send. */
export interface DevilChannel {
  addMessage(message: { persona: "thinking"; content: string }): void;
  setSinglePersona(persona: "thinking" | null): void;
}

export interface DevilOptions {
  readonly clock?: GameClock;
  readonly random?: () => number;
  readonly storage?: SafeStorage;
}

export type SwitchOffReason = "eye" | "death" | "age" | "portal" | "account";

export const DOUBLE_PRESS_MS = 1_000;
export const DRAIN_MS = 10_000;
export const HAZARD_FIRST_MS = 2_000;
export const HAZARD_BOSS_MS = 2_000;
export const STALKER_DRAIN_MS = 400;
export const BOSS_DRAIN_MS = 300;
export const DEATH_LINE_MS = 5_000;
export const CRITICAL_EVERY_MS = 4_000;
export const CRITICAL_BELOW = 35;
export const STALKER_LOW_VITALITY = 40;
export const CORRUPTION_DELAY_MS = 1_000;
export const ATTACK_DELAY_MS = 2_000;
export const SUPERSTAR_DELAY_MS = 1_500;
export const RELOAD_DELAY_MS = 500;
export const COUNTDOWN_STEP_MS = 1_000;
export const UNFREEZE_MS = 600;

export class DevilGame {
  private state: DevilState = INITIAL_STATE;
  private readonly listeners = new Set<() => void>();
  private readonly timers: RunTimers;
  private readonly clock: GameClock;
  private readonly random: () => number;
  private readonly storage: SafeStorage;
  private channel: DevilChannel | null = null;
  private lastPress: number | null = null;
  private hazardKey = "";
  private lastCritical = -Infinity;
  private nextId = 1;
  private corruptionStarted = false;
  private discoveryWasShowing: boolean;
  private readonly stopWatching: () => void;

  constructor(
    private readonly host: DevilHost,
    options: DevilOptions = {},
  ) {
    this.clock = options.clock ?? browserGameClock;
    this.random = options.random ?? Math.random;
    this.storage = options.storage ?? safeStorage;
    this.timers = new RunTimers(this.clock);
    this.discoveryWasShowing = host.discoveryShowing();
    const leaveAge = host.onAgeChange(() => {
      if (this.state.on && host.ageGroup() !== "age13Plus")
        this.switchOff("age");
    });
    const leaveDiscovery = host.onDiscoveryChange(() =>
      this.discoveryChanged(),
    );
    const leaveShell = host.onAppState?.((active) =>
      active ? this.appShown() : this.appHidden(),
    );
    this.stopWatching = () => {
      leaveAge();
      leaveDiscovery();
      leaveShell?.();
    };
  }

  // --- the store ------------------------------------------------------------

  readonly get = (): DevilState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Timers of the running game waiting to fire (tests and the benchmark). */
  pendingTimers(): number {
    return this.timers.size;
  }

  private set(change: Partial<DevilState>): void {
    const merged = { ...this.state, ...change };
    const quickReplies = quickRepliesFor(merged);
    this.state =
      quickReplies === merged.quickReplies
        ? merged
        : { ...merged, quickReplies };
    this.follow();
    for (const listener of [...this.listeners]) listener();
  }

  private update(change: (now: DevilState) => Partial<DevilState>): void {
    this.set(change(this.state));
  }

  // --- the pipeline's channel ----------------------------------------------

  connect(channel: DevilChannel): () => void {
    this.channel = channel;
    return () => {
      if (this.channel === channel) this.channel = null;
    };
  }

  // --- switching -----------------------------------------------------------

  /** A press on the Nightmare Eye: a second one within a second toggles. */
  pressEye(): void {
    const now = this.clock.now();
    if (this.lastPress !== null && now - this.lastPress < DOUBLE_PRESS_MS) {
      // A third press starts a new pair instead of toggling back.
      this.lastPress = null;
      if (this.state.on) this.switchOff("eye");
      else this.switchOn();
      return;
    }
    this.lastPress = now;
    this.host.notify(
      this.state.on
        ? { kind: "error", text: TOASTS.hintOn, id: TOAST_IDS.eyeHint }
        : { text: TOASTS.hintOff, id: TOAST_IDS.eyeHint },
    );
  }

  /** Turns the mode on after the account checks; false when refused. */
  switchOn(): boolean {
    const { host } = this;
    if (host.isGuest()) {
      host.notify({ kind: "error", text: TOASTS.guest, id: TOAST_IDS.guest });
      return false;
    }
    const group = host.ageGroup();
    if (group === "unknown") {
      host.askAge();
      return false;
    }
    if (group === "under13") {
      host.notify({
        kind: "error",
        text: TOASTS.underage,
        id: TOAST_IDS.underage,
      });
      return false;
    }
    this.begin({});
    host.recordDiscovery("nightmare_eye");
    host.notify({ kind: "error", text: TOASTS.enabled, id: TOAST_IDS.eye });
    host.awardBadge("where_am_i");
    return true;
  }

  /**
   * Starts a run at a chosen moment of the game, with no checks or
   * announcements (tests and benchmarks).
   */
  restore(change: Partial<DevilState>): void {
    this.begin(change);
  }

  private begin(change: Partial<DevilState>): void {
    this.startRun();
    this.set({ ...STARTED_STATE, ...change });
    this.timers.every("drain", DRAIN_MS, () =>
      this.update((s) => ({ vitality: clampVitality(s.vitality - 1) })),
    );
  }

  switchOff(reason: SwitchOffReason): void {
    const wasOn = this.state.on;
    this.startRun();
    this.set({ ...INITIAL_STATE });
    if (!wasOn) return;
    this.channel?.setSinglePersona(null);
    if (reason === "eye")
      this.host.notify({ text: TOASTS.disabled, id: TOAST_IDS.eye });
  }

  /** A new run: the old one's timers and leftovers go. */
  private startRun(): void {
    this.timers.nextRun();
    this.hazardKey = "";
    this.lastCritical = -Infinity;
    this.corruptionStarted = false;
    for (const key of DEVIL_MODE_RUN_KEYS) removeKey(key, this.storage);
  }

  /** The window is going away (tests): every timer stops. */
  dispose(): void {
    this.timers.nextRun();
    this.stopWatching();
    this.listeners.clear();
  }

  // --- the story -----------------------------------------------------------

  /** New Chat with no prompt: the story begins at step 0. */
  storyStart(): void {
    if (this.state.on && this.state.step === 0)
      this.set({ step: 1, objective: OBJECTIVES.choose });
  }

  /** The hooks before any message is made. */
  storyHooks(prompt: string): {
    handled: boolean;
    reply?: { persona: "thinking"; content: string };
  } {
    if (!this.playing()) return { handled: false };
    const outcome = storyHook(this.state, prompt);
    if (!outcome) return { handled: false };
    this.set(outcome.change);
    this.apply(outcome.effects);
    return outcome.reply !== undefined
      ? {
          handled: outcome.stop,
          reply: { persona: "thinking", content: outcome.reply },
        }
      : { handled: outcome.stop };
  }

  /**
   * The scripted replies of one turn, worked out once: the row's effects
   * run here, whichever personas are asked.
   */
  devilReply(
    prompt: string,
    turn: { stored: boolean },
  ): ((persona: string) => string | null) | null {
    if (!this.playing()) return null;
    const script = scriptedTurn(this.state, prompt, turn.stored);
    if (!script) return null;
    this.set(script.change);
    this.apply(script.effects);
    return (persona) => scriptedLine(script, persona);
  }

  private apply(effects: readonly StoryEffect[]): void {
    for (const effect of effects) {
      switch (effect.kind) {
        case "glitch":
          this.flash(effect.ms);
          break;
        case "acceptLater":
          this.timers.after(effect.ms, () =>
            this.set({ objective: OBJECTIVES.accept }),
          );
          break;
        case "firstFightLater":
          this.timers.after(effect.ms, () =>
            this.set({
              bossFight: true,
              bossHealth: FIRST_BOSS_HEALTH,
              bossMax: FIRST_BOSS_HEALTH,
              objective: OBJECTIVES.confront,
            }),
          );
          break;
        case "badge":
          this.host.awardBadge(effect.id);
          break;
        case "thinkingAlone":
          this.channel?.setSinglePersona("thinking");
          break;
      }
    }
  }

  /** On and not in the last five seconds of a lost game. */
  private playing(): boolean {
    return this.state.on && this.state.deathLine === null;
  }

  private flash(ms: number): void {
    this.set({ glitch: true });
    this.timers.arm("glitchOff", ms, () => this.set({ glitch: false }));
  }

  // --- timers that follow the state ------------------------------------------

  /** Starts and stops the drains and re-arms the hazard tick as the state asks. */
  private follow(): void {
    const s = this.state;
    if (!s.on) return;
    if (s.vitality <= 0 && s.deathLine === null) {
      this.die();
      return;
    }
    const alive = s.deathLine === null;
    this.loop(
      "stalker",
      alive && s.stalker.active && !s.paused,
      STALKER_DRAIN_MS,
      () =>
        this.update((now) => ({ vitality: clampVitality(now.vitality - 4) })),
    );
    this.loop("boss", alive && s.bossFight && !s.paused, BOSS_DRAIN_MS, () =>
      this.bossDrain(),
    );
    const showing = this.host.discoveryShowing();
    const key = [
      s.on,
      s.stalker.active,
      s.vitality,
      s.bossFight,
      s.objective,
      s.souls.length,
      s.paused,
      showing,
      alive,
    ].join("|");
    if (key === this.hazardKey) return;
    this.hazardKey = key;
    if (!alive || s.paused || showing) this.timers.cancel("hazard");
    else this.timers.arm("hazard", HAZARD_FIRST_MS, () => this.hazardTick());
  }

  private loop(
    name: "stalker" | "boss",
    runs: boolean,
    ms: number,
    task: () => void,
  ): void {
    if (!runs) this.timers.cancel(name);
    else if (!this.timers.isArmed(name)) this.timers.every(name, ms, task);
  }

  private die(): void {
    const line = DEATH_LINES[Math.floor(this.random() * DEATH_LINES.length)]!;
    for (const name of ["drain", "hazard", "stalker", "boss"])
      this.timers.cancel(name);
    this.set({
      deathLine: line,
      stalker: { ...this.state.stalker, active: false },
    });
    this.timers.after(DEATH_LINE_MS, () => this.switchOff("death"));
  }

  private hazardTick(): void {
    const s = this.state;
    if (s.paused || this.host.discoveryShowing()) return;
    const r = this.random;
    this.flash(300 + r() * 1_000);
    const change: { -readonly [K in keyof DevilState]?: DevilState[K] } = {};
    if (r() < 0.5 && s.souls.length < MAX_SOULS)
      change.souls = [
        ...s.souls,
        { id: this.id("soul"), x: 10 + r() * 80, y: 10 + r() * 80 },
      ];
    if (s.wares.backpack && r() < 0.3 && s.items.length < MAX_ITEMS)
      change.items = [
        ...s.items,
        {
          id: this.id("item"),
          x: 5 + r() * 90,
          y: 5 + r() * 90,
          kind: r() < 0.2 ? "valuable" : "scrap",
        },
      ];
    const low = s.vitality < STALKER_LOW_VITALITY;
    const since = this.clock.now() - s.lastStalkerAt;
    if (
      !s.bossFight &&
      !s.stalker.active &&
      since > (low ? 5_000 : 30_000) &&
      r() < (low ? 0.8 : 0.6)
    )
      change.stalker = {
        active: true,
        clicks: 0,
        required: 10 + Math.floor(r() * 5),
      };
    // The next tick; a change of what the tick follows re-arms it sooner.
    this.timers.arm(
      "hazard",
      s.bossFight ? HAZARD_BOSS_MS : 2_000 + r() * 4_000,
      () => this.hazardTick(),
    );
    if (Object.keys(change).length > 0) this.set(change);
  }

  private id(prefix: string): string {
    return `${prefix}-${this.nextId++}`;
  }

  // --- souls, items and the stalker -------------------------------------------

  helpSoul(id: string): void {
    const s = this.state;
    if (!this.playing() || !s.souls.some((soul) => soul.id === id)) return;
    if (s.step < 3) {
      this.host.notify({ text: TOASTS.soulHint, icon: "❔" });
      return;
    }
    const gain = s.wares.richNutrients ? 2 : 1;
    const emeralds = s.emeralds + gain;
    const soulsHelped = s.soulsHelped + 1;
    const reachesQuest = emeralds >= EMERALD_QUEST && s.step < 4;
    this.set({
      souls: s.souls.filter((soul) => soul.id !== id),
      emeralds,
      soulsHelped,
      ...(reachesQuest ? { step: 4, objective: OBJECTIVES.returnTo } : {}),
    });
    this.host.notify({
      text: gain === 2 ? TOASTS.fedWell : TOASTS.helped,
      icon: "💎",
    });
    if (soulsHelped === 10) this.host.awardBadge("glitch_hunter");
    this.emeraldsGained();
  }

  private emeraldsGained(): void {
    if (this.state.emeralds >= 20) this.host.awardBadge("high_roller");
  }

  collectItem(id: string): void {
    const s = this.state;
    const item = s.items.find((i) => i.id === id);
    if (!this.playing() || !item) return;
    const entry = item.kind === "valuable" ? INVENTORY.shiny : INVENTORY.scrap;
    this.set({
      items: s.items.filter((i) => i.id !== id),
      inventory: [...s.inventory, entry],
    });
    this.host.notify({ text: `Collected ${entry}!` });
  }

  clickStalker(): void {
    const s = this.state;
    if (!this.playing() || !s.stalker.active) return;
    const clicks = s.stalker.clicks + 1;
    if (clicks < s.stalker.required) {
      this.set({ stalker: { ...s.stalker, clicks } });
      return;
    }
    this.set({
      stalker: { ...s.stalker, clicks, active: false },
      vitality: clampVitality(s.vitality + 25),
      lastStalkerAt: this.clock.now(),
    });
    this.host.notify({ text: TOASTS.stalkerGone, icon: "🔪" });
    this.host.awardBadge("killer_survivor");
  }

  // --- the node ------------------------------------------------------------

  buy(ware: WareId): void {
    const s = this.state;
    const entry = wareById(ware);
    if (!this.playing() || !s.nodeOpen || !entry.available(s.wares)) return;
    if (s.emeralds < entry.cost) return;
    this.set({
      emeralds: s.emeralds - entry.cost,
      wares: entry.buy(s.wares),
    });
    this.host.notify({ kind: "success", text: entry.toast });
  }

  trade(good: TradeGood): void {
    const s = this.state;
    const entry = TRADE_GOODS[good];
    const at = s.inventory.indexOf(entry.gives);
    if (!this.playing() || !s.nodeOpen || at === -1) return;
    this.set({
      inventory: s.inventory.filter((_, i) => i !== at),
      emeralds: s.emeralds + entry.emeralds,
    });
    this.host.notify({ kind: "success", text: entry.toast });
    this.emeraldsGained();
  }

  exitNode(): void {
    const s = this.state;
    if (!s.nodeOpen) return;
    this.set({ nodeOpen: false });
    // The core gives way once, when the last ware is gone from its shelves.
    if (
      !this.playing() ||
      !allWaresBought(s.wares) ||
      this.corruptionStarted ||
      s.bossFight ||
      s.step === 10
    )
      return;
    this.corruptionStarted = true;
    this.timers.after(CORRUPTION_DELAY_MS, () => {
      this.flash(1_300);
      this.channel?.addMessage({
        persona: "thinking",
        content: CORRUPTION_TEXT,
      });
      this.timers.after(ATTACK_DELAY_MS, () => {
        this.host.notify({
          kind: "error",
          text: TOASTS.underAttack,
          icon: "🔥",
        });
        this.set({
          bossFight: true,
          bossHealth: SECOND_BOSS_HEALTH,
          bossMax: SECOND_BOSS_HEALTH,
          objective: OBJECTIVES.defeat,
        });
      });
    });
  }

  // --- the fights ----------------------------------------------------------

  clickBoss(): void {
    const s = this.state;
    if (!this.playing() || !s.bossFight) return;
    if (s.bossMax === FIRST_BOSS_HEALTH) {
      this.host.notify({
        kind: "error",
        text: TOASTS.immune,
        id: TOAST_IDS.immune,
        durationMs: 1_000,
      });
      return;
    }
    const bossHealth = Math.max(
      0,
      s.bossHealth - (s.wares.glitchBlade ? 25 : 5),
    );
    if (bossHealth > 0) {
      this.set({ bossHealth });
      return;
    }
    this.set({
      bossFight: false,
      bossHealth: 0,
      objective: OBJECTIVES.defeated,
      step: 10,
      inventory: withEntry(s.inventory, INVENTORY.core),
      portalOpen: true,
    });
    this.host.awardBadge("superstar");
    this.host.awardBadge("collector");
    this.host.notify({
      kind: "success",
      text: TOASTS.defeated,
      icon: "💀",
      durationMs: 5_000,
    });
    this.timers.after(SUPERSTAR_DELAY_MS, () =>
      this.host.notify({
        kind: "success",
        text: TOASTS.superstar,
        icon: "🌟",
        durationMs: 8_000,
      }),
    );
  }

  private bossDrain(): void {
    const s = this.state;
    const vitality = clampVitality(
      s.vitality - (s.wares.shadowArmor ? 1.5 : 3.5),
    );
    this.set({ vitality });
    const now = this.clock.now();
    if (
      this.state.on &&
      this.state.deathLine === null &&
      vitality < CRITICAL_BELOW &&
      potionsLeft(s.wares) > 0 &&
      now - this.lastCritical >= CRITICAL_EVERY_MS
    ) {
      this.lastCritical = now;
      this.host.notify({ kind: "error", text: TOASTS.critical });
    }
  }

  /**
   * One potion: Shield gives 15 vitality; Repair 35 inside the fight's
   * overlay and 30 from the field buttons.
   */
  usePotion(kind: "absorption" | "regeneration", inFight: boolean): void {
    const s = this.state;
    if (!this.playing() || s.wares[kind] === 0) return;
    const gain = kind === "absorption" ? 15 : inFight ? 35 : 30;
    this.set({
      wares: { ...s.wares, [kind]: s.wares[kind] - 1 },
      vitality: clampVitality(s.vitality + gain),
    });
    this.host.notify({
      kind: "success",
      text:
        kind === "absorption"
          ? TOASTS.shield
          : inFight
            ? TOASTS.coreRepair
            : TOASTS.systemRepair,
    });
  }

  // --- the portal and the pause ---------------------------------------------

  /** "Ascend to Next Realm": the run ends and the window starts afresh. */
  ascend(): void {
    if (!this.state.portalOpen) return;
    this.switchOff("portal");
    this.clock.set(() => this.host.reload(), RELOAD_DELAY_MS);
  }

  /** The mobile shell went to the background. */
  appHidden(): void {
    if (!this.state.on) return;
    this.timers.cancel("pause");
    this.set({ paused: true, pauseShow: null });
  }

  /** The mobile shell came back: 3, 2, 1, "unfreeze", and the game goes on. */
  appShown(): void {
    if (!this.state.on || !this.state.paused) return;
    this.countdown(() => {
      this.set({ pauseShow: "unfreeze" });
      this.timers.arm("pause", UNFREEZE_MS, () =>
        this.set({ paused: false, pauseShow: null }),
      );
    });
  }

  private discoveryChanged(): void {
    const showing = this.host.discoveryShowing();
    const closed = this.discoveryWasShowing && !showing;
    this.discoveryWasShowing = showing;
    if (!this.state.on) return;
    if (closed)
      this.countdown(() => this.set({ paused: false, pauseShow: null }));
    else this.set({});
  }

  private countdown(then: () => void): void {
    const step = (n: 3 | 2 | 1) => {
      this.set({ paused: true, pauseShow: n });
      this.timers.arm("pause", COUNTDOWN_STEP_MS, () =>
        n === 1 ? then() : step(n === 3 ? 2 : 1),
      );
    };
    step(3);
  }
}
