// The system log, its problem level and the page watchers.
import { describe, expect, test, vi } from "vitest";
import type { Scheduler } from "../startup/screen.ts";
import { watchPage } from "./logWatchers.ts";
import { DECAY_MS, createSystemLog, type LogType } from "./systemLog.ts";

/** Timers that run when the test says so. */
function manualScheduler() {
  const timers = new Map<number, { run: () => void; ms: number }>();
  let next = 0;
  const scheduler: Scheduler = {
    set: (run, ms) => {
      timers.set(++next, { run, ms });
      return next;
    },
    clear: (handle) => void timers.delete(handle as number),
  };
  const fireAll = () => {
    const due = [...timers.entries()];
    timers.clear();
    due.forEach(([, timer]) => timer.run());
    return due.map(([, timer]) => timer.ms);
  };
  return { scheduler, fireAll, pending: () => timers.size };
}

describe("system log", () => {
  test("keeps the 50 newest entries, newest first, stamped HH:MM:SS", () => {
    const log = createSystemLog({ now: () => new Date(2026, 0, 1, 9, 5, 7) });
    for (let i = 1; i <= 60; i++) log.add(`entry ${i}`, "log");
    const { entries } = log.get();
    expect(entries.length).toBe(50);
    expect(entries[0]).toMatchObject({
      msg: "entry 60",
      time: "09:05:07",
      isSensitive: false,
    });
    expect(entries.at(-1)?.msg).toBe("entry 11");
  });

  test.each([
    ["all quiet", "info", 0],
    ["SYNC FAIL", "info", 1],
    ["RECONNECT needed", "info", 1],
    ["careful", "warn", 1],
    ["whatever", "err", 2],
    ["no FAIL here", "log", 1],
  ] as [string, LogType, number][])(
    "%s (%s) raises the level by %i",
    (msg, type, rise) => {
      const log = createSystemLog({ scheduler: manualScheduler().scheduler });
      log.add(msg, type);
      expect(log.get().problemLevel).toBe(rise);
    },
  );

  test("the level stops at 5, alarms once per arrival, and decays every 15 s", () => {
    const timers = manualScheduler();
    const log = createSystemLog({ scheduler: timers.scheduler });
    const alarms = vi.fn();
    log.onAlarm(alarms);
    log.setLevel(4);
    log.add("boom", "err");
    expect(log.get().problemLevel).toBe(5);
    log.add("boom again", "err");
    expect(log.get().problemLevel).toBe(5);
    expect(alarms).toHaveBeenCalledTimes(1);
    expect(timers.fireAll()).toEqual([DECAY_MS]);
    expect(log.get().problemLevel).toBe(4);
    log.add("back up", "warn");
    expect(alarms).toHaveBeenCalledTimes(2);
    for (let i = 0; i < 5; i++) timers.fireAll();
    expect(log.get().problemLevel).toBe(0);
    expect(timers.pending()).toBe(0);
  });
});

describe("page watchers", () => {
  function watched() {
    const log = createSystemLog({ scheduler: manualScheduler().scheduler });
    const seen: unknown[][] = [];
    const fakeConsole = {
      warn: (...args: unknown[]) => void seen.push(args),
      error: (...args: unknown[]) => void seen.push(args),
    };
    const target = new EventTarget();
    const stop = watchPage((m, t, s) => log.add(m, t, s), {
      win: target as unknown as Window,
      console: fakeConsole,
    });
    return { log, seen, console: fakeConsole, target, stop };
  }

  test("console messages pass on unchanged; circular arguments never throw", () => {
    const w = watched();
    const circular: Record<string, unknown> = { name: "loop" };
    circular["self"] = circular;
    const error = new Error("Quota exceeded: resource-exhausted");
    w.console.error("Firestore write failed:", circular, error);
    w.console.warn("[2026] @firebase/firestore: ] Connection is slow ");
    w.console.warn("plain warning");
    expect(w.seen[0]![1]).toBe(circular);
    expect(w.seen[0]![2]).toBe(error);
    expect(w.seen.length).toBe(3);
    expect(
      w.log.get().entries.map((e) => [e.msg, e.type, e.isSensitive]),
    ).toEqual([
      ["SDK: Connection is slow", "warn", true],
      ["SYS_EVENT: resource-exhausted", "err", true],
    ]);
    w.stop();
  });

  test("an entry that itself writes to the console is not logged again", () => {
    const log = createSystemLog({ scheduler: manualScheduler().scheduler });
    const out = { warn: vi.fn(), error: vi.fn() };
    const stop = watchPage(
      (m, t, s) => {
        out.error("firestore echo while adding");
        log.add(m, t, s);
      },
      { win: new EventTarget() as unknown as Window, console: out },
    );
    out.error("firestore down");
    expect(log.get().entries.map((e) => e.msg)).toEqual([
      "SYS_EVENT: firestore down",
    ]);
    stop();
  });

  test("uncaught errors, rejections and the network become entries", () => {
    const w = watched();
    const online: boolean[] = [];
    w.stop();
    const target = new EventTarget();
    const stop = watchPage((m, t, s) => w.log.add(m, t, s), {
      win: target as unknown as Window,
      console: w.console,
      onNetwork: (on) => void online.push(on),
    });
    target.dispatchEvent(
      Object.assign(new Event("error"), { message: "x is undefined" }),
    );
    target.dispatchEvent(
      Object.assign(new Event("unhandledrejection"), { reason: undefined }),
    );
    target.dispatchEvent(new Event("offline"));
    target.dispatchEvent(new Event("online"));
    expect(
      w.log
        .get()
        .entries.map((e) => `${e.type}:${e.msg}`)
        .reverse(),
    ).toEqual([
      "err:Uncaught: x is undefined",
      "err:Internal Fail: Promise rejection",
      "warn:NETWORK_LOST: Connection severed. Local node isolation active.",
      "err:NETWORK: Connection severed",
      "info:NETWORK_RESTORED: System node reconnected to the web.",
      "info:NETWORK: Uplink re-established",
    ]);
    expect(online).toEqual([false, true]);
    stop();
  });
});
