import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopUpdates } from "./DesktopUpdates.tsx";
import { UpdateChannel } from "./UpdateChannel.tsx";
import { createUpdateFlow, type UpdateFlow } from "./updateFlow.ts";
import type { DesktopUpdateInfo, UpdateProgress } from "./updates.ts";
import { loadAllLanguagesFirst } from "../i18n/testing/allLanguages.ts";

const INFO: DesktopUpdateInfo = {
  currentVersion: "1.1.7",
  version: "1.2.0",
  releaseNotes: "Faster summons\nQuieter pets",
  releaseDate: null,
};

type Desktop = { glimmetDesktop?: unknown };

function flowFinding(info: DesktopUpdateInfo | null) {
  let report: (progress: UpdateProgress) => void = () => {};
  const flow = createUpdateFlow({
    updater: {
      checkForUpdate: async () => info,
      installUpdate: (onProgress) => {
        report = onProgress;
        return new Promise(() => {});
      },
    },
    notify: () => {},
  });
  const progress = (percent: number | null) =>
    act(() => report({ downloadedBytes: 1, totalBytes: null, percent }));
  return { flow, progress };
}

const dialog = () =>
  screen.getByRole("dialog", { name: "Desktop Update Available" });
const block = () =>
  screen.getByRole("region", { name: "Desktop Update Channel" });

/** The update dialog's place on the page, in English. */
const updates = (flow: UpdateFlow, inWorkspace = true) => (
  <DesktopUpdates
    authLoading={false}
    inWorkspace={inWorkspace}
    language="en"
    flow={flow}
  />
);

/** The settings block and the update dialog, as the desktop page has them. */
function drawBoth(flow: UpdateFlow, language = "en") {
  render(
    <>
      <UpdateChannel flow={flow} language={language} />
      <DesktopUpdates
        authLoading={false}
        inWorkspace
        language={language}
        flow={flow}
      />
    </>,
  );
}

async function checked(flow: UpdateFlow) {
  await act(() => flow.check("manual"));
}

loadAllLanguagesFirst();

describe("on the desktop host", () => {
  beforeEach(() => {
    (globalThis as Desktop).glimmetDesktop = { invoke: vi.fn() };
  });
  afterEach(() => {
    cleanup();
    delete (globalThis as Desktop).glimmetDesktop;
  });

  it("the dialog offers the release, shows the download and locks its buttons meanwhile", async () => {
    const { flow, progress } = flowFinding(INFO);
    render(updates(flow));
    expect(screen.queryByRole("dialog")).toBeNull();
    await checked(flow);

    const shown = dialog();
    expect(within(shown).getByText("v1.1.7 → v1.2.0")).toBeTruthy();
    expect(within(shown).getByText(/Faster summons/).textContent).toBe(
      "Faster summons\nQuieter pets",
    );
    fireEvent.click(
      within(shown).getByRole("button", { name: "Download and Install" }),
    );
    const bar = within(dialog()).getByRole("progressbar");
    progress(null);
    expect(within(dialog()).getByRole("status").textContent).toBe(
      "Downloading update…",
    );
    expect((bar.firstChild as HTMLElement).style.width).toBe("8%");
    progress(42);
    expect(within(dialog()).getByRole("status").textContent).toBe(
      "Downloading update… 42%",
    );
    expect((bar.firstChild as HTMLElement).style.width).toBe("42%");
    for (const name of ["Later", "Close update dialog", "Updating…"])
      expect(
        (within(dialog()).getByRole("button", { name }) as HTMLButtonElement)
          .disabled,
      ).toBe(true);
    progress(100);
    expect(within(dialog()).getByRole("status").textContent).toBe(
      "Installing update… 100%",
    );
  });

  it("the dialog waits for the workspace and Later closes it", async () => {
    const { flow } = flowFinding(INFO);
    const { rerender } = render(updates(flow, false));
    await checked(flow);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(updates(flow));
    fireEvent.click(within(dialog()).getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("the settings block tells where the update stands and reopens the dialog", async () => {
    const { flow } = flowFinding(INFO);
    drawBoth(flow);
    expect(
      within(block()).getByText("The Glimmet Den for Windows"),
    ).toBeTruthy();
    expect(
      within(block()).getByText(
        "Check the signed Quorvel desktop release channel.",
      ),
    ).toBeTruthy();
    fireEvent.click(
      within(block()).getByRole("button", { name: "Check for Updates" }),
    );
    expect(within(block()).getByText("Checking…")).toBeTruthy();
    expect(
      (
        within(block()).getByRole("button", {
          name: "Check for Updates",
        }) as HTMLButtonElement
      ).disabled,
    ).toBe(true);
    await act(async () => {});
    expect(within(block()).getByText("Version 1.2.0 available")).toBeTruthy();
    expect(
      within(block()).getByText("Installed v1.1.7 · Latest v1.2.0"),
    ).toBeTruthy();

    fireEvent.click(within(dialog()).getByRole("button", { name: "Later" }));
    fireEvent.click(
      within(block()).getByRole("button", { name: "View Update" }),
    );
    expect(dialog()).toBeTruthy();
  });

  it("the settings block shows a failed check and offers no View Update", async () => {
    const flow = createUpdateFlow({
      updater: {
        checkForUpdate: async () => {
          throw new Error("Unable to contact the Glimmet Den update service.");
        },
        installUpdate: async () => {},
      },
      notify: () => {},
    });
    render(<UpdateChannel flow={flow} language="en" />);
    await act(() => flow.check("silent"));
    expect(within(block()).getByText("Update check unavailable")).toBeTruthy();
    expect(
      within(block()).getByText(
        "Unable to contact the Glimmet Den update service.",
      ),
    ).toBeTruthy();
    expect(
      within(block()).queryByRole("button", { name: "View Update" }),
    ).toBeNull();
  });

  it("the block and the dialog read in it, and so does a failure without a message of its own", async () => {
    const { flow } = flowFinding(INFO);
    drawBoth(flow, "de");
    await checked(flow);
    const channel = screen.getByRole("region", {
      name: "Desktop-Update-Kanal",
    });
    within(channel).getByText("Version 1.2.0 verfügbar");
    within(channel).getByText("Installiert v1.1.7 · Neueste v1.2.0");
    const offer = screen.getByRole("dialog", {
      name: "Desktop-Update verfügbar",
    });
    within(offer).getByRole("button", {
      name: "Herunterladen und installieren",
    });
    within(offer).getByRole("button", { name: "Später" });
    cleanup();

    const notices: string[] = [];
    const failing = createUpdateFlow({
      updater: {
        checkForUpdate: () => Promise.reject(new Error("")),
        installUpdate: async () => {},
      },
      notify: (notice) => void notices.push(notice.local?.key ?? notice.text),
    });
    render(<UpdateChannel flow={failing} language="ja" />);
    await act(() => failing.check("manual"));
    const block = screen.getByRole("region", {
      name: "デスクトップ更新チャンネル",
    });
    within(block).getByText("更新を確認できません");
    within(block).getByText("更新を確認できませんでした。");
    expect(notices).toEqual(["update_check_failed"]);
  });
});

describe("in a browser", () => {
  afterEach(cleanup);

  it("shows neither the block nor the dialog and never checks", async () => {
    const { flow } = flowFinding(INFO);
    const check = vi.spyOn(flow, "authLoadingChanged");
    drawBoth(flow);
    expect(
      screen.queryByRole("region", { name: "Desktop Update Channel" }),
    ).toBeNull();
    expect(check).not.toHaveBeenCalled();
  });
});
