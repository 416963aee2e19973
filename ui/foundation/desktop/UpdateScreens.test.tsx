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

async function checked(flow: UpdateFlow) {
  await act(() => flow.check("manual"));
}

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
    render(<DesktopUpdates authLoading={false} inWorkspace flow={flow} />);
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
    const { rerender } = render(
      <DesktopUpdates authLoading={false} inWorkspace={false} flow={flow} />,
    );
    await checked(flow);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<DesktopUpdates authLoading={false} inWorkspace flow={flow} />);
    fireEvent.click(within(dialog()).getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("the settings block tells where the update stands and reopens the dialog", async () => {
    const { flow } = flowFinding(INFO);
    render(
      <>
        <UpdateChannel flow={flow} />
        <DesktopUpdates authLoading={false} inWorkspace flow={flow} />
      </>,
    );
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
    render(<UpdateChannel flow={flow} />);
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
});

describe("in a browser", () => {
  afterEach(cleanup);

  it("shows neither the block nor the dialog and never checks", async () => {
    const { flow } = flowFinding(INFO);
    const check = vi.spyOn(flow, "authLoadingChanged");
    render(
      <>
        <UpdateChannel flow={flow} />
        <DesktopUpdates authLoading={false} inWorkspace flow={flow} />
      </>,
    );
    expect(
      screen.queryByRole("region", { name: "Desktop Update Channel" }),
    ).toBeNull();
    expect(check).not.toHaveBeenCalled();
  });
});
