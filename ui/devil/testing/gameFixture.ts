/**
 * A game over a host the test controls (account kind, age group, the
 * discovery announcement), on Vitest's fake timers with every live timer
 * labelled, and a random source the test sets.
 */
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import {
  DevilGame,
  type AgeGroup,
  type DevilChannel,
  type DevilHost,
} from "../game.ts";
import type { SafeStorage } from "../../foundation/storage/safeStorage.ts";
import type { GameClock } from "../runTimers.ts";
import type { Wares } from "../state.ts";

/** Every ware of the node bought, the potions full. */
export const ALL_WARES: Wares = {
  backpack: true,
  richNutrients: true,
  shadowArmor: true,
  glitchBlade: true,
  absorption: 3,
  regeneration: 3,
  absorptionBought: true,
  regenerationBought: true,
};

export interface TestHost extends DevilHost {
  guest: boolean;
  group: AgeGroup;
  showing: boolean;
  readonly notices: NoticeInput[];
  readonly badges: string[];
  readonly discoveries: string[];
  readonly messages: string[];
  readonly single: ("thinking" | null)[];
  askedAge: number;
  reloads: number;
  setAge(group: AgeGroup): void;
  /** The mobile shell's app leaves (false) or comes back (true). */
  setActive(active: boolean): void;
  setShowing(showing: boolean): void;
  texts(): string[];
}

export function testHost(): TestHost {
  const age = new Set<() => void>();
  const discovery = new Set<() => void>();
  const shell = new Set<(active: boolean) => void>();
  const host: TestHost = {
    guest: false,
    group: "age13Plus",
    showing: false,
    notices: [],
    badges: [],
    discoveries: [],
    messages: [],
    single: [],
    askedAge: 0,
    reloads: 0,
    isGuest: () => host.guest,
    ageGroup: () => host.group,
    onAgeChange: (listener) => {
      age.add(listener);
      return () => age.delete(listener);
    },
    askAge: () => void (host.askedAge += 1),
    awardBadge: (id) => void host.badges.push(id),
    recordDiscovery: (id) => void host.discoveries.push(id),
    discoveryShowing: () => host.showing,
    onDiscoveryChange: (listener) => {
      discovery.add(listener);
      return () => discovery.delete(listener);
    },
    notify: (notice) => void host.notices.push(notice),
    reload: () => void (host.reloads += 1),
    onAppState: (listener) => {
      shell.add(listener);
      return () => shell.delete(listener);
    },
    setActive: (active) => shell.forEach((listener) => listener(active)),
    setAge(group) {
      host.group = group;
      age.forEach((listener) => listener());
    },
    setShowing(showing) {
      host.showing = showing;
      discovery.forEach((listener) => listener());
    },
    texts: () => host.notices.map((n) => n.text),
  };
  return host;
}

/** Timers on the (fake) global clock, each remembered with its label while alive. */
export function labelledClock() {
  const live = new Map<unknown, string>();
  const clock: GameClock = {
    now: () => Date.now(),
    set(run, ms, label = "unlabelled") {
      const handle = setTimeout(() => {
        live.delete(handle);
        run();
      }, ms);
      live.set(handle, label);
      return handle;
    },
    clear(handle) {
      live.delete(handle);
      clearTimeout(handle as ReturnType<typeof setTimeout>);
    },
  };
  const count = (label?: string) =>
    [...live.values()].filter((l) => label === undefined || l === label).length;
  return { clock, count };
}

/** A random source that answers `value` until told otherwise. */
export function settableRandom(value = 0.99) {
  const source = { value, queue: [] as number[] };
  return {
    source,
    random: () => source.queue.shift() ?? source.value,
  };
}

export function gameWith(
  options: {
    host?: TestHost;
    random?: number;
    clock?: GameClock;
    storage?: SafeStorage;
  } = {},
) {
  const host = options.host ?? testHost();
  const labelled = labelledClock();
  const { count } = labelled;
  const clock = options.clock ?? labelled.clock;
  const { source, random } = settableRandom(options.random);
  const game = new DevilGame(host, {
    clock,
    random,
    ...(options.storage ? { storage: options.storage } : {}),
  });
  const channel: DevilChannel = {
    addMessage: (message) => void host.messages.push(message.content),
    setSinglePersona: (persona) => void host.single.push(persona),
  };
  const leave = game.connect(channel);
  return { game, host, count, random: source, channel, leave };
}

/** A clock that moves only when the test advances it (beside real timers). */
export function manualClock() {
  let now = 1_000_000;
  let next = 1;
  const due = new Map<number, { at: number; run: () => void }>();
  const clock: GameClock = {
    now: () => now,
    set(run, ms) {
      const id = next++;
      due.set(id, { at: now + ms, run });
      return id;
    },
    clear: (handle) => void due.delete(handle as number),
  };
  return {
    clock,
    advance(ms: number) {
      const end = now + ms;
      for (;;) {
        const first = [...due.entries()].sort((a, b) => a[1].at - b[1].at)[0];
        if (!first || first[1].at > end) break;
        due.delete(first[0]);
        now = first[1].at;
        first[1].run();
      }
      now = end;
    },
  };
}
