import { describe, expect, it, vi } from "vitest";
import type { DesktopBridge } from "../platform/platform";
import {
  createDesktopUpdater,
  mapUpdateError,
  updateCommands,
  updateMessages,
  type UpdateProgress,
} from "./updates";

type Handler = (args: Record<string, unknown> | undefined) => unknown;

/** A bridge object like the host's, answering each command from `handlers`. */
function fakeBridge(handlers: Partial<Record<string, Handler>>) {
  const calls: {
    command: string;
    args: Record<string, unknown> | undefined;
  }[] = [];
  const bridge: DesktopBridge = {
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push({ command, args });
      const handler = handlers[command];
      if (!handler) throw new Error(`unexpected command ${command}`);
      return handler(args);
    }),
  };
  return { bridge, calls };
}

const release = (rid: number, version = "1.2.0") => ({
  rid,
  currentVersion: "1.1.7",
  version,
  date: "2025-03-01T10:00:00Z",
  body: "Notes",
  rawJson: { version },
});

const commandsOf = (calls: { command: string }[]) =>
  calls.map((call) => call.command);

describe("checkForUpdate", () => {
  it("answers none outside the desktop host", async () => {
    await expect(
      createDesktopUpdater(() => undefined).checkForUpdate(),
    ).resolves.toBeNull();
  });

  it("asks with the 15-second time-out and maps the release record", async () => {
    const { bridge, calls } = fakeBridge({
      [updateCommands.check]: () => release(4),
    });
    const info = await createDesktopUpdater(() => bridge).checkForUpdate();
    expect(info).toEqual({
      currentVersion: "1.1.7",
      version: "1.2.0",
      releaseNotes: "Notes",
      releaseDate: "2025-03-01T10:00:00Z",
    });
    expect(calls).toEqual([
      { command: updateCommands.check, args: { timeout: 15000 } },
    ]);
  });

  it("keeps notes and date absent as null", async () => {
    const { bridge } = fakeBridge({
      [updateCommands.check]: () => ({ ...release(1), date: null, body: null }),
    });
    const info = await createDesktopUpdater(() => bridge).checkForUpdate();
    expect(info?.releaseNotes).toBeNull();
    expect(info?.releaseDate).toBeNull();
  });

  it("shares one pending check between callers", async () => {
    const answers: ((value: unknown) => void)[] = [];
    const { bridge, calls } = fakeBridge({
      [updateCommands.check]: () =>
        new Promise((resolve) => answers.push(resolve)),
    });
    const updater = createDesktopUpdater(() => bridge);
    const first = updater.checkForUpdate();
    const second = updater.checkForUpdate();
    expect(second).toBe(first);
    expect(answers).toHaveLength(1);
    answers[0]?.(release(2));
    await expect(first).resolves.toMatchObject({ version: "1.2.0" });
    await expect(second).resolves.toMatchObject({ version: "1.2.0" });

    // Once settled, the next call asks the host again.
    const third = updater.checkForUpdate();
    expect(third).not.toBe(first);
    expect(answers).toHaveLength(2);
    answers[1]?.(null);
    await expect(third).resolves.toBeNull();
    expect(commandsOf(calls)).toEqual([
      updateCommands.check,
      updateCommands.check,
      updateCommands.release,
    ]);
  });

  it("releases the handle it held when another release or none is found", async () => {
    const answers: unknown[] = [
      release(1),
      release(1),
      release(2, "1.3.0"),
      null,
      null,
    ];
    const { bridge, calls } = fakeBridge({
      [updateCommands.check]: () => answers.shift(),
      [updateCommands.release]: () => null,
    });
    const updater = createDesktopUpdater(() => bridge);
    for (let i = 0; i < 5; i++) await updater.checkForUpdate();
    expect(
      calls
        .filter((call) => call.command === updateCommands.release)
        .map((call) => call.args),
    ).toEqual([{ rid: 1 }, { rid: 2 }]);
  });

  it("throws the mapped error and clears the pending check", async () => {
    let fail = true;
    const { bridge } = fakeBridge({
      [updateCommands.check]: () => {
        if (fail)
          throw new Error("The release service answered with status 500.");
        return null;
      },
    });
    const updater = createDesktopUpdater(() => bridge);
    await expect(updater.checkForUpdate()).rejects.toThrow(
      updateMessages.unreachable,
    );
    fail = false;
    await expect(updater.checkForUpdate()).resolves.toBeNull();
  });
});

describe("mapUpdateError", () => {
  it.each<[string, unknown, string]>([
    [
      "missing key",
      new Error("The update public key is not configured for this build."),
      updateMessages.notConfigured,
    ],
    ["pubkey text", "invalid pubkey", updateMessages.notConfigured],
    ["endpoint", { message: "bad ENDPOINT" }, updateMessages.notConfigured],
    ["configuration", "Configuration missing", updateMessages.notConfigured],
    [
      "status 500",
      new Error("answered with status 500"),
      updateMessages.unreachable,
    ],
    [
      "signature",
      new Error("the signature does not match the file"),
      updateMessages.unreachable,
    ],
    ["no text", undefined, updateMessages.unreachable],
  ])("%s", (_label, error, message) => {
    const mapped = mapUpdateError(error);
    expect(mapped.message).toBe(message);
    expect(mapped.cause).toBe(error);
  });
});

describe("installUpdate", () => {
  async function heldUpdater(handlers: Partial<Record<string, Handler>>) {
    const fake = fakeBridge({
      [updateCommands.check]: () => release(7),
      ...handlers,
    });
    const updater = createDesktopUpdater(() => fake.bridge);
    await updater.checkForUpdate();
    return { updater, ...fake };
  }

  it("fails outside the desktop host and without a held release", async () => {
    await expect(
      createDesktopUpdater(() => undefined).installUpdate(() => {}),
    ).rejects.toThrow(updateMessages.notDesktop);
    const { bridge, calls } = fakeBridge({
      [updateCommands.check]: () => null,
    });
    const updater = createDesktopUpdater(() => bridge);
    await updater.checkForUpdate();
    await expect(updater.installUpdate(() => {})).rejects.toThrow(
      updateMessages.noRelease,
    );
    expect(commandsOf(calls)).toEqual([updateCommands.check]);
  });

  it.each<[string, unknown[], UpdateProgress["percent"][]]>([
    [
      "announced length",
      [
        { event: "Started", data: { contentLength: 1000 } },
        { event: "Progress", data: { chunkLength: 333 } },
        { event: "Progress", data: { chunkLength: 334 } },
        { event: "Progress", data: { chunkLength: 333 } },
        { event: "Finished" },
      ],
      [0, 33, 67, 100, 100],
    ],
    [
      "no length",
      [
        { event: "Started", data: { contentLength: null } },
        { event: "Progress", data: { chunkLength: 10 } },
        { event: "Finished" },
      ],
      [null, null, null],
    ],
    [
      "zero length",
      [
        { event: "Started", data: { contentLength: 0 } },
        { event: "Progress", data: { chunkLength: 5 } },
      ],
      [null, null],
    ],
    [
      "more than announced",
      [
        { event: "Started", data: { contentLength: 10 } },
        { event: "Progress", data: { chunkLength: 25 } },
      ],
      [0, 100],
    ],
  ])("reports progress: %s", async (_label, events, percents) => {
    const { updater, calls } = await heldUpdater({
      [updateCommands.downloadAndInstall]: (args) => {
        const onEvent = args?.onEvent as (message: unknown) => void;
        for (const event of events) onEvent(event);
        return null;
      },
      [updateCommands.restart]: () => null,
    });
    const progress: UpdateProgress[] = [];
    await updater.installUpdate((p) => progress.push(p));
    expect(progress.map((p) => p.percent)).toEqual(percents);
    expect(progress.at(-1)?.downloadedBytes).toBe(
      events.reduce<number>(
        (sum, e) =>
          sum +
          ((e as { data?: { chunkLength?: number } }).data?.chunkLength ?? 0),
        0,
      ),
    );
    const install = calls.find(
      (call) => call.command === updateCommands.downloadAndInstall,
    );
    expect(install?.args?.rid).toBe(7);
    expect(commandsOf(calls).slice(1)).toEqual([
      updateCommands.downloadAndInstall,
      updateCommands.restart,
    ]);
  });

  it("maps failures and restarts only after a finished install", async () => {
    const failing = await heldUpdater({
      [updateCommands.downloadAndInstall]: () => {
        throw new Error("The installer's signature was refused.");
      },
      [updateCommands.restart]: () => null,
    });
    await expect(failing.updater.installUpdate(() => {})).rejects.toThrow(
      updateMessages.unreachable,
    );
    expect(commandsOf(failing.calls)).not.toContain(updateCommands.restart);

    const restartFails = await heldUpdater({
      [updateCommands.downloadAndInstall]: () => null,
      [updateCommands.restart]: () => {
        throw new Error("restart refused");
      },
    });
    await expect(restartFails.updater.installUpdate(() => {})).rejects.toThrow(
      updateMessages.unreachable,
    );
  });
});
