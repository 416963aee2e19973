import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { localText, type NoticeInput } from "../notices/notices.ts";
import {
  AUTOMATIC_CHECK_DELAY_MS,
  createUpdateFlow,
  updateFlowTexts,
} from "./updateFlow.ts";
import type {
  DesktopUpdateInfo,
  DesktopUpdater,
  UpdateProgress,
} from "./updates.ts";

const INFO: DesktopUpdateInfo = {
  currentVersion: "1.1.7",
  version: "1.2.0",
  releaseNotes: "Faster summons",
  releaseDate: null,
};

/** An updater whose answers the test gives, recording every check. */
function scriptedUpdater(check: () => Promise<DesktopUpdateInfo | null>) {
  let report: ((progress: UpdateProgress) => void) | undefined;
  let finishInstall: ((error?: Error) => void) | undefined;
  const updater: DesktopUpdater = {
    checkForUpdate: vi.fn(check),
    installUpdate: vi.fn(
      (onProgress) =>
        new Promise<void>((resolve, reject) => {
          report = onProgress;
          finishInstall = (error) => (error ? reject(error) : resolve());
        }),
    ),
  };
  return {
    updater,
    progress: (percent: number | null) =>
      report?.({ downloadedBytes: 0, totalBytes: null, percent }),
    finishInstall: (error?: Error) => finishInstall?.(error),
  };
}

function flowWith(check: () => Promise<DesktopUpdateInfo | null>) {
  const notices: NoticeInput[] = [];
  const scripted = scriptedUpdater(check);
  const flow = createUpdateFlow({
    updater: scripted.updater,
    notify: (notice) => notices.push(notice),
  });
  return { flow, notices, ...scripted };
}

describe("the silent check", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("runs once, 3 seconds after the sign-in state is first known, and shows no toast", async () => {
    const { flow, updater, notices } = flowWith(async () => {
      throw new Error("Unable to contact the Glimmet Den update service.");
    });
    flow.authLoadingChanged(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(updater.checkForUpdate).not.toHaveBeenCalled();

    flow.authLoadingChanged(false);
    await vi.advanceTimersByTimeAsync(AUTOMATIC_CHECK_DELAY_MS - 1);
    expect(updater.checkForUpdate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(updater.checkForUpdate).toHaveBeenCalledTimes(1);
    expect(flow.get().status).toBe("error");
    expect(notices).toEqual([]);

    // Later changes of the sign-in state start no second check.
    flow.authLoadingChanged(true);
    flow.authLoadingChanged(false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(updater.checkForUpdate).toHaveBeenCalledTimes(1);
  });

  it("is given up for this run when loading starts again within the 3 seconds", async () => {
    const { flow, updater } = flowWith(async () => INFO);
    flow.authLoadingChanged(false);
    await vi.advanceTimersByTimeAsync(2_000);
    flow.authLoadingChanged(true);
    flow.authLoadingChanged(false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(updater.checkForUpdate).not.toHaveBeenCalled();
    expect(flow.get().status).toBe("idle");
  });
});

describe("a check", () => {
  it.each([
    {
      name: "a found release opens the dialog",
      answer: async () => INFO,
      state: { status: "available", info: INFO, dialogOpen: true, error: null },
      manualToast: null,
    },
    {
      name: "no release is up to date",
      answer: async () => null,
      state: { status: "upToDate", info: null, dialogOpen: false },
      manualToast: { kind: "success", ...localText(updateFlowTexts.upToDate) },
    },
    {
      name: "a failure keeps its message",
      answer: async () => {
        throw new Error("The desktop updater is not configured.");
      },
      state: {
        status: "error",
        error: "The desktop updater is not configured.",
      },
      manualToast: {
        kind: "error",
        text: "The desktop updater is not configured.",
      },
    },
    {
      name: "a failure without a message",
      answer: async () => {
        throw new Error("");
      },
      state: { status: "error", error: updateFlowTexts.checkFailed },
      manualToast: { kind: "error", ...localText(updateFlowTexts.checkFailed) },
    },
  ])("$name", async ({ answer, state, manualToast }) => {
    for (const mode of ["silent", "manual"] as const) {
      const { flow, notices } = flowWith(answer);
      const checking = flow.check(mode);
      expect(flow.get().status).toBe("checking");
      await checking;
      expect(flow.get()).toMatchObject(state);
      expect(notices).toEqual(
        mode === "manual" && manualToast ? [manualToast] : [],
      );
    }
  });

  it("clears the last error and forgets a release that is gone", async () => {
    let answer: DesktopUpdateInfo | null = INFO;
    const { flow } = flowWith(async () => answer);
    await flow.check("manual");
    flow.closeDialog();
    answer = null;
    await flow.check("manual");
    expect(flow.get()).toMatchObject({ status: "upToDate", info: null });
  });
});

describe("installing", () => {
  async function foundRelease() {
    const scripted = flowWith(async () => INFO);
    await scripted.flow.check("silent");
    return scripted;
  }

  it("shows the percent, switches to installing at 100 and holds the dialog open", async () => {
    const { flow, progress, updater } = await foundRelease();
    void flow.install();
    expect(flow.get()).toMatchObject({ status: "downloading", percent: 0 });
    progress(null);
    expect(flow.get()).toMatchObject({ status: "downloading", percent: null });
    progress(40);
    flow.closeDialog();
    expect(flow.get()).toMatchObject({ percent: 40, dialogOpen: true });
    // A second press and a check wait for this install.
    void flow.install();
    void flow.check("manual");
    expect(updater.installUpdate).toHaveBeenCalledTimes(1);
    expect(updater.checkForUpdate).toHaveBeenCalledTimes(1);
    progress(100);
    expect(flow.get().status).toBe("installing");
  });

  it("reports a failure in the dialog and as a toast", async () => {
    const { flow, finishInstall, notices } = await foundRelease();
    const installing = flow.install();
    finishInstall(new Error("Unable to contact the update service."));
    await installing;
    expect(flow.get()).toMatchObject({
      status: "error",
      error: "Unable to contact the update service.",
      info: INFO,
    });
    expect(notices).toEqual([
      { kind: "error", text: "Unable to contact the update service." },
    ]);
    flow.closeDialog();
    expect(flow.get().dialogOpen).toBe(false);
    flow.openDialog();
    expect(flow.get().dialogOpen).toBe(true);
  });

  it("needs a found release", async () => {
    const { flow, updater } = flowWith(async () => null);
    await flow.install();
    expect(updater.installUpdate).not.toHaveBeenCalled();
    expect(flow.get().status).toBe("idle");
  });
});
