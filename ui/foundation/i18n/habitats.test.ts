import { describe, expect, it } from "vitest";
import type { Scheduler } from "../startup/screen";
import { startHabitatInstall, installPhase } from "./habitatInstall";
import {
  HABITATS,
  coverageStars,
  deviceLanguage,
  filterHabitats,
  isInstalled,
  matchDeviceLanguage,
  progressBar,
} from "./habitats";
import { chooseHabitat, detectHabitat, withInstalled } from "./languageChoice";

const names = (list: readonly { displayName: string }[]) =>
  list.map((h) => h.displayName);

describe("habitat catalogue", () => {
  it.each([
    [100, 5],
    [98, 5],
    [97, 4],
    [92, 4],
    [91, 3],
    [85, 3],
    [84, 2],
  ])("%i%% coverage gives %i stars", (percent, stars) => {
    expect(coverageStars(percent)).toBe(stars);
  });

  it.each([
    [0, "░░░░░░░░░░░░"],
    [4, "░░░░░░░░░░░░"],
    [5, "█░░░░░░░░░░░"],
    [50, "██████░░░░░░"],
    [96, "████████████"],
    [100, "████████████"],
  ])("%i%% draws %s", (percent, bar) => {
    expect(progressBar(percent)).toBe(bar);
  });

  it.each([
    ["deu", ["German"]],
    ["DEUTSCH", ["German"]],
    ["日本", ["Japanese"]],
    ["tl", ["Filipino"]],
    ["  fili ", ["Filipino"]],
    ["zz", []],
  ])("search %j finds %j", (query, found) => {
    expect(names(filterHabitats(query))).toEqual(found);
  });

  it("lists every habitat for an empty search, English first", () => {
    expect(filterHabitats("")).toHaveLength(HABITATS.length);
    expect(HABITATS[0]!.languageCode).toBe("en");
  });

  it("counts the current language as installed", () => {
    const ja = HABITATS.find((h) => h.languageCode === "ja")!;
    expect(isInstalled(ja, ["en"], "ja")).toBe(true);
    expect(isInstalled(ja, ["en", "ja"], "en")).toBe(true);
    expect(isInstalled(ja, ["en"], "en")).toBe(false);
  });
});

describe("language choice", () => {
  const fr = HABITATS.find((h) => h.languageCode === "fr")!;
  it.each([
    [
      "the current installed one is only reported",
      "fr",
      ["en", "fr"],
      "alreadyActive",
    ],
    [
      "an installed, not current one installs again",
      "en",
      ["en", "fr"],
      "install",
    ],
    ["a new one installs", "en", ["en"], "install"],
  ] as const)("%s", (_label, current, installed, kind) => {
    expect(chooseHabitat(fr, current, installed).kind).toBe(kind);
  });

  it.each([
    [{ language: "en-GB" }, "en", "alreadyActive", "English"],
    [{ language: "PT-br" }, "en", "install", "Portuguese"],
    [{ languages: ["de-AT"] }, "en", "install", "German"],
    [{}, "fr", "install", "English"],
    [{ language: "xx-YY" }, "en", "noMatch", undefined],
  ] as const)("device %j with %s current → %s", (nav, current, kind, name) => {
    const outcome = detectHabitat(nav, current);
    expect(outcome.kind).toBe(kind);
    expect("habitat" in outcome ? outcome.habitat.displayName : undefined).toBe(
      name,
    );
  });

  it("reads the browser's language before its preferred list", () => {
    expect(deviceLanguage({ language: "ja-JP", languages: ["fr"] })).toBe(
      "ja-jp",
    );
    expect(deviceLanguage(undefined)).toBe("en");
    expect(matchDeviceLanguage("zh-hans")?.languageCode).toBe("zh");
  });

  it("stores an installed code once", () => {
    expect(withInstalled(["en"], "fr")).toEqual(["en", "fr"]);
    expect(withInstalled(["en", "fr"], "fr")).toEqual(["en", "fr"]);
  });
});

describe("habitat installation", () => {
  /** Runs timers in order by hand and records each delay. */
  function manualScheduler() {
    const queue: { run: () => void; ms: number; id: number }[] = [];
    let next = 0;
    const scheduler: Scheduler = {
      set: (run, ms) => {
        queue.push({ run, ms, id: ++next });
        return next;
      },
      clear: (id) => {
        const at = queue.findIndex((t) => t.id === id);
        if (at !== -1) queue.splice(at, 1);
      },
    };
    const delays: number[] = [];
    const runAll = () => {
      while (queue.length) {
        const timer = queue.shift()!;
        delays.push(timer.ms);
        timer.run();
      }
    };
    return { scheduler, delays, runAll };
  }

  it.each([
    ["smallest steps", 0, 5],
    ["largest steps", 0.999, 12],
  ])(
    "grows by the %s through every phase to 100, then settles",
    (_label, r, step) => {
      const { scheduler, delays, runAll } = manualScheduler();
      const seen: [number, string][] = [];
      let completed = 0;
      startHabitatInstall(
        {
          onProgress: (p, phase) => seen.push([p, phase]),
          onComplete: () => (completed += 1),
        },
        scheduler,
        () => r,
      );
      runAll();
      const progress = seen.map(([p]) => p);
      expect(progress[0]).toBe(0);
      expect(progress.at(-1)).toBe(100);
      expect(
        progress.slice(1, -1).every((p, i) => p - progress[i]! === step),
      ).toBe(true);
      expect(seen.every(([p, phase]) => phase === installPhase(p))).toBe(true);
      expect(new Set(seen.map(([, phase]) => phase))).toEqual(
        new Set(["downloading", "installing", "restarting", "done"]),
      );
      expect(delays.slice(0, -1).every((ms) => ms === 150)).toBe(true);
      expect(delays.at(-1)).toBe(600);
      expect(completed).toBe(1);
    },
  );

  it("does nothing more once cancelled", () => {
    const { scheduler, runAll } = manualScheduler();
    let calls = 0;
    const cancel = startHabitatInstall(
      { onProgress: () => (calls += 1), onComplete: () => (calls += 100) },
      scheduler,
    );
    cancel();
    runAll();
    expect(calls).toBe(1);
  });

  it.each([
    [0, "downloading"],
    [44, "downloading"],
    [45, "installing"],
    [84, "installing"],
    [85, "restarting"],
    [99, "restarting"],
    [100, "done"],
  ])("progress %i is %s", (progress, phase) => {
    expect(installPhase(progress)).toBe(phase);
  });
});
