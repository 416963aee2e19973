// The devil-mode game on fake timers: switching and its refusals, the eye's
// presses, the timers of a run (one hazard tick at a time, none after the
// run), souls, the stalker, the node, the two fights, the portal and the
// pause.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { ALL_WARES, gameWith } from "./testing/gameFixture.ts";
import {
  INITIAL_STATE,
  INVENTORY,
  NO_WARES,
  OBJECTIVES,
  STEP_ONE_REPLIES,
} from "./state.ts";
import { CORRUPTION_TEXT, DEATH_LINES, TOAST_IDS, TOASTS } from "./texts.ts";
import { WARES } from "./wares.ts";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("switching", () => {
  test.each([
    ["a guest", { guest: true }, TOASTS.guest, TOAST_IDS.guest, 0],
    ["an unknown age", { group: "unknown" }, null, null, 1],
    ["under 13", { group: "under13" }, TOASTS.underage, TOAST_IDS.underage, 0],
  ] as const)(
    "%s is refused and the mode stays off",
    (_, account, text, id, asked) => {
      const { game, host } = gameWith();
      Object.assign(host, account);
      game.pressEye();
      game.pressEye();
      expect(game.get().on).toBe(false);
      expect(host.askedAge).toBe(asked);
      const refusals = host.notices.filter((n) => n.id !== TOAST_IDS.eyeHint);
      expect(refusals).toEqual(text ? [{ kind: "error", text, id }] : []);
      expect(host.badges).toEqual([]);
      expect(game.pendingTimers()).toBe(0);
    },
  );

  test("a double press turns it on from Phase 1; a third press only hints", () => {
    const { game, host } = gameWith();
    localStorage.setItem("glimmet_den_scary_mode_step", "4");
    localStorage.setItem("glimmet_den_scary_mode_inventory", "[]");
    game.pressEye();
    expect(host.notices.at(-1)).toMatchObject({ text: TOASTS.hintOff });
    vi.advanceTimersByTime(999);
    game.pressEye();
    expect(game.get()).toMatchObject({
      on: true,
      step: 0,
      objective: OBJECTIVES.startChat,
      vitality: 100,
    });
    expect(host.discoveries).toEqual(["nightmare_eye"]);
    expect(host.badges).toEqual(["where_am_i"]);
    expect(host.notices.at(-1)).toEqual({
      kind: "error",
      text: TOASTS.enabled,
      id: TOAST_IDS.eye,
    });
    expect(localStorage.length).toBe(0);
    // The press that would have made a triple toggles nothing.
    game.pressEye();
    expect(game.get().on).toBe(true);
    expect(host.notices.at(-1)).toMatchObject({
      kind: "error",
      text: TOASTS.hintOn,
      id: TOAST_IDS.eyeHint,
    });
    vi.advanceTimersByTime(500);
    game.pressEye();
    expect(game.get()).toEqual(INITIAL_STATE);
    expect(host.notices.at(-1)).toEqual({
      text: TOASTS.disabled,
      id: TOAST_IDS.eye,
    });
    expect(host.single).toEqual([null]);
  });

  test("presses a second apart are two single presses", () => {
    const { game } = gameWith();
    game.pressEye();
    vi.advanceTimersByTime(1_000);
    game.pressEye();
    expect(game.get().on).toBe(false);
  });

  test("leaving age13Plus ends the run and everything in it", () => {
    const { game, host, count } = gameWith();
    game.switchOn();
    game.storyStart();
    expect(count()).toBeGreaterThan(0);
    host.setAge("unknown");
    expect(game.get()).toEqual(INITIAL_STATE);
    expect(count()).toBe(0);
    expect(host.single).toEqual([null]);
  });
});

describe("timers of a run", () => {
  test("one hazard tick is alive at a time, and nothing after switch-off", () => {
    const { game, host, count, random } = gameWith({ random: 0.1 });
    game.switchOn();
    let hazards = 0;
    for (let ms = 0; ms < 120_000; ms += 100) {
      vi.advanceTimersByTime(100);
      expect(count("hazard")).toBeLessThanOrEqual(1);
      hazards = Math.max(hazards, count("hazard"));
      // Keep the stalker away so the run lasts.
      while (game.get().stalker.active) game.clickStalker();
    }
    expect(hazards).toBe(1);
    expect(game.get().souls).toHaveLength(3);
    // Paused and while a discovery is announced: no tick waits.
    host.setShowing(true);
    expect(count("hazard")).toBe(0);
    random.value = 0.99;
    host.setShowing(false);
    expect(game.get().pauseShow).toBe(3);
    expect(count("hazard")).toBe(0);
    vi.advanceTimersByTime(3_000);
    expect(game.get().paused).toBe(false);
    expect(count("hazard")).toBe(1);
    game.switchOff("eye");
    expect(count()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  test.each([
    [
      "the objective after What happened here?",
      (g: ReturnType<typeof gameWith>["game"]) => {
        g.storyStart();
        g.storyHooks("What happened here?");
        g.devilReply("What happened here?", { stored: true });
      },
      2_000,
    ],
    [
      "the first fight",
      (g: ReturnType<typeof gameWith>["game"]) => {
        g.restore({ step: 2.5 });
        g.devilReply("No thanks, I can control things on my own", {
          stored: true,
        });
      },
      1_000,
    ],
    [
      "the corrupted core",
      (g: ReturnType<typeof gameWith>["game"]) => {
        g.restore({ step: 5, nodeOpen: true, wares: ALL_WARES });
        g.exitNode();
      },
      3_000,
    ],
    [
      "the glitch of a stray prompt",
      (g: ReturnType<typeof gameWith>["game"]) => {
        g.storyStart();
        g.storyHooks("hello?");
      },
      500,
    ],
  ])("%s never lands after the mode went off", (_, start, wait) => {
    const { game, host, count } = gameWith();
    game.switchOn();
    start(game);
    game.switchOff("eye");
    vi.advanceTimersByTime(wait + 1_000);
    expect(game.get()).toEqual(INITIAL_STATE);
    expect(host.messages).toEqual([]);
    expect(count()).toBe(0);
  });

  test("vitality drains 1 every 10 s, also while paused; at 0 a death line shows for 5 s", () => {
    const { game, host, random } = gameWith();
    game.restore({ vitality: 2 });
    game.appHidden();
    vi.advanceTimersByTime(10_000);
    expect(game.get().vitality).toBe(1);
    random.queue.push(0.5);
    vi.advanceTimersByTime(10_000);
    expect(game.get().deathLine).toBe(DEATH_LINES[3]);
    expect(game.get().on).toBe(true);
    vi.advanceTimersByTime(4_999);
    expect(game.get().on).toBe(true);
    vi.advanceTimersByTime(1);
    expect(game.get()).toEqual(INITIAL_STATE);
    expect(host.single).toEqual([null]);
  });
});

describe("stalker", () => {
  test.each([
    [39, 5_001, 0.79, true],
    [39, 5_000, 0.1, false],
    [40, 5_001, 0.1, false],
    [40, 30_000, 0.1, false],
    [40, 30_001, 0.59, true],
    [40, 30_001, 0.6, false],
  ])(
    "at vitality %d, %d ms after the last one, a draw of %d: back %s",
    (vitality, since, draw, returns) => {
      const { game, random } = gameWith();
      game.restore({ vitality, lastStalkerAt: Date.now() - since + 2_000 });
      // flash, soul, stalker chance, clicks
      random.queue.push(0.5, 0.99, draw, 0.99);
      vi.advanceTimersByTime(2_000);
      expect(game.get().stalker.active).toBe(returns);
    },
  );

  test("drains 4 every 400 ms until driven off with its clicks, then gives 25 back", () => {
    const { game, host } = gameWith();
    game.restore({
      vitality: 60,
      stalker: { active: true, clicks: 0, required: 12 },
    });
    vi.advanceTimersByTime(1_200);
    expect(game.get().vitality).toBe(48);
    for (let i = 0; i < 11; i++) game.clickStalker();
    expect(game.get().stalker).toMatchObject({ active: true, clicks: 11 });
    game.clickStalker();
    expect(game.get().stalker.active).toBe(false);
    expect(game.get().vitality).toBe(73);
    expect(game.get().lastStalkerAt).toBe(Date.now());
    expect(host.badges).toEqual(["killer_survivor"]);
    expect(host.notices.at(-1)).toEqual({
      text: TOASTS.stalkerGone,
      icon: "🔪",
    });
    vi.advanceTimersByTime(1_200);
    expect(game.get().vitality).toBe(73);
  });
});

describe("souls and items", () => {
  const soul = { id: "s", x: 50, y: 50 };

  test("before step 3 helping only gives the hint", () => {
    const { game, host } = gameWith();
    game.restore({ step: 2, souls: [soul] });
    game.helpSoul("s");
    expect(game.get()).toMatchObject({ souls: [soul], emeralds: 0 });
    expect(host.notices).toEqual([{ text: TOASTS.soulHint, icon: "❔" }]);
  });

  test.each([
    [false, 2, 3, 4, OBJECTIVES.returnTo, TOASTS.helped],
    [true, 0, 2, 3, OBJECTIVES.search, TOASTS.fedWell],
  ])(
    "rich nutrients %s: %d emeralds become %d, step %d",
    (richNutrients, emeralds, after, step, objective, toast) => {
      const { game, host } = gameWith();
      game.restore({
        step: 3,
        objective: OBJECTIVES.search,
        emeralds,
        souls: [soul],
        wares: { ...NO_WARES, richNutrients },
      });
      game.helpSoul("s");
      expect(game.get()).toMatchObject({
        souls: [],
        emeralds: after,
        soulsHelped: 1,
        step,
        objective,
      });
      expect(host.notices).toEqual([{ text: toast, icon: "💎" }]);
    },
  );

  test("the tenth soul earns glitch_hunter and 20 emeralds high_roller", () => {
    const { game, host } = gameWith();
    game.restore({ step: 5, emeralds: 19, soulsHelped: 9, souls: [soul] });
    game.helpSoul("s");
    expect(host.badges).toEqual(["glitch_hunter", "high_roller"]);
  });

  test("items appear only with the backpack and go into the inventory", () => {
    const { game, host, random } = gameWith();
    game.restore({ step: 5 });
    // flash, soul, (no backpack), stalker
    random.queue.push(0.5, 0.99, 0.99);
    vi.advanceTimersByTime(2_000);
    expect(game.get().items).toEqual([]);
    game.restore({ step: 5, wares: { ...NO_WARES, backpack: true } });
    // flash, soul, item chance, x, y, kind, stalker
    random.queue.push(0.5, 0.99, 0.1, 0.5, 0.5, 0.1, 0.99);
    vi.advanceTimersByTime(2_000);
    const [item] = game.get().items;
    expect(item).toMatchObject({ kind: "valuable", x: 50, y: 50 });
    game.collectItem(item!.id);
    expect(game.get().inventory).toEqual([INVENTORY.shiny]);
    expect(host.texts().at(-1)).toBe(`Collected ${INVENTORY.shiny}!`);
  });
});

describe("the node", () => {
  test("wares are bought once, potions again once used up, and goods trade", () => {
    const { game, host } = gameWith();
    game.restore({
      step: 5,
      nodeOpen: true,
      emeralds: 12,
      inventory: [INVENTORY.scrap, INVENTORY.shiny],
    });
    game.buy("glitchBlade");
    game.buy("glitchBlade");
    expect(game.get().emeralds).toBe(2);
    game.buy("backpack"); // 5: unaffordable
    expect(game.get().wares.backpack).toBe(false);
    game.trade("scrap");
    game.trade("shiny");
    game.trade("shiny");
    expect(game.get()).toMatchObject({ emeralds: 9, inventory: [] });
    game.buy("absorption");
    game.buy("absorption");
    expect(game.get()).toMatchObject({
      emeralds: 3,
      wares: { absorption: 3, absorptionBought: true },
    });
    expect(host.texts()).toEqual([
      "GLITCH BLADE OBTAINED!",
      "Traded Scrap for 2 💎",
      "Traded Fragment for 5 💎",
      "ABSORPTION POTIONS ACQUIRED (x3)!",
    ]);
  });

  test("the labels say what the wares do", () => {
    const labels = Object.fromEntries(WARES.map((w) => [w.id, w.label]));
    expect(labels.richNutrients).toMatch(/2 💎 per soul/);
    expect(labels.regeneration).toMatch(/\+30 Health, \+35 in battle/);
    expect(WARES.map((w) => w.cost)).toEqual([5, 3, 8, 10, 6, 6]);
  });

  test("leaving with all six wares corrupts the core: a message, then the second fight", () => {
    const { game, host } = gameWith();
    game.restore({ step: 5, nodeOpen: true, wares: ALL_WARES });
    game.exitNode();
    expect(game.get().nodeOpen).toBe(false);
    vi.advanceTimersByTime(1_000);
    expect(game.get().glitch).toBe(true);
    expect(host.messages).toEqual([CORRUPTION_TEXT]);
    expect(game.get().bossFight).toBe(false);
    vi.advanceTimersByTime(2_000);
    expect(game.get()).toMatchObject({
      bossFight: true,
      bossHealth: 1000,
      bossMax: 1000,
      objective: OBJECTIVES.defeat,
    });
    expect(host.notices.at(-1)).toMatchObject({
      text: TOASTS.underAttack,
      icon: "🔥",
    });
    // Entering and leaving again starts nothing more.
    game.restore({ ...game.get(), nodeOpen: true });
    game.exitNode();
    vi.advanceTimersByTime(3_000);
    expect(host.messages).toHaveLength(1);
  });
});

describe("fights", () => {
  test("the first fight refuses every click and drains until the game ends", () => {
    const { game, host } = gameWith();
    game.restore({ bossFight: true, bossHealth: 100, bossMax: 100 });
    game.clickBoss();
    expect(game.get().bossHealth).toBe(100);
    expect(host.notices).toEqual([
      {
        kind: "error",
        text: TOASTS.immune,
        id: TOAST_IDS.immune,
        durationMs: 1_000,
      },
    ]);
    vi.advanceTimersByTime(300);
    expect(game.get().vitality).toBe(96.5);
    vi.advanceTimersByTime(300 * 28);
    expect(game.get().vitality).toBe(0);
    expect(game.get().deathLine).not.toBeNull();
    vi.advanceTimersByTime(5_000);
    expect(game.get().on).toBe(false);
  });

  test.each([
    [false, 200],
    [true, 40],
  ])(
    "with the blade %s the second fight takes %d clicks",
    (glitchBlade, clicks) => {
      const { game, host } = gameWith();
      game.restore({
        bossFight: true,
        bossHealth: 1000,
        bossMax: 1000,
        step: 5,
        wares: { ...NO_WARES, glitchBlade },
      });
      for (let i = 1; i < clicks; i++) game.clickBoss();
      expect(game.get().bossHealth).toBeGreaterThan(0);
      game.clickBoss();
      expect(game.get()).toMatchObject({
        bossFight: false,
        step: 10,
        objective: OBJECTIVES.defeated,
        inventory: [INVENTORY.core],
        portalOpen: true,
      });
      expect(host.badges).toEqual(["superstar", "collector"]);
      vi.advanceTimersByTime(1_500);
      expect(host.notices.slice(-2)).toEqual([
        {
          kind: "success",
          text: TOASTS.defeated,
          icon: "💀",
          durationMs: 5_000,
        },
        {
          kind: "success",
          text: TOASTS.superstar,
          icon: "🌟",
          durationMs: 8_000,
        },
      ]);
      game.ascend();
      expect(game.get()).toEqual(INITIAL_STATE);
      vi.advanceTimersByTime(499);
      expect(host.reloads).toBe(0);
      vi.advanceTimersByTime(1);
      expect(host.reloads).toBe(1);
    },
  );

  test("armor halves the drain; the potion warning comes at most every 4 s", () => {
    const { game, host } = gameWith();
    game.restore({
      bossFight: true,
      bossHealth: 1000,
      bossMax: 1000,
      vitality: 36,
      wares: { ...NO_WARES, shadowArmor: true, regeneration: 1 },
    });
    vi.advanceTimersByTime(300);
    expect(game.get().vitality).toBe(34.5);
    vi.advanceTimersByTime(3_900);
    const warnings = () =>
      host.texts().filter((t) => t === TOASTS.critical).length;
    expect(warnings()).toBe(1);
    vi.advanceTimersByTime(300);
    expect(warnings()).toBe(2);
    game.usePotion("regeneration", true);
    expect(game.get().wares.regeneration).toBe(0);
    expect(host.texts().at(-1)).toBe(TOASTS.coreRepair);
    game.usePotion("regeneration", true);
    expect(host.texts().at(-1)).toBe(TOASTS.coreRepair);
  });

  test.each([
    ["absorption", true, 15, TOASTS.shield],
    ["absorption", false, 15, TOASTS.shield],
    ["regeneration", true, 35, TOASTS.coreRepair],
    ["regeneration", false, 30, TOASTS.systemRepair],
  ] as const)(
    "a %s potion (in the fight: %s) gives %d",
    (kind, fight, gain, toast) => {
      const { game, host } = gameWith();
      game.restore({
        vitality: 80,
        wares: { ...NO_WARES, [kind]: 2 },
      });
      game.usePotion(kind, fight);
      expect(game.get().vitality).toBe(Math.min(100, 80 + gain));
      expect(game.get().wares[kind]).toBe(1);
      expect(host.texts()).toEqual([toast]);
    },
  );
});

describe("pause", () => {
  test("in the background the stalker waits and the 10 s drain goes on; back, it counts down", () => {
    const { game, host } = gameWith();
    game.restore({
      vitality: 90,
      stalker: { active: true, clicks: 0, required: 10 },
    });
    host.setActive(false);
    vi.advanceTimersByTime(10_000);
    expect(game.get()).toMatchObject({ vitality: 89, paused: true });
    host.setActive(true);
    const shows = [game.get().pauseShow];
    for (let i = 0; i < 3; i++) {
      vi.advanceTimersByTime(1_000);
      shows.push(game.get().pauseShow);
    }
    expect(shows).toEqual([3, 2, 1, "unfreeze"]);
    expect(game.get().vitality).toBe(89);
    vi.advanceTimersByTime(600);
    expect(game.get()).toMatchObject({ paused: false, pauseShow: null });
    vi.advanceTimersByTime(400);
    expect(game.get().vitality).toBe(85);
  });
});

test("New Chat with the mode on starts the story at step 1", () => {
  const { game } = gameWith();
  game.switchOn();
  game.storyStart();
  expect(game.get()).toMatchObject({
    step: 1,
    objective: OBJECTIVES.choose,
    quickReplies: STEP_ONE_REPLIES,
  });
  game.restore({ step: 3 });
  game.storyStart();
  expect(game.get().step).toBe(3);
});
