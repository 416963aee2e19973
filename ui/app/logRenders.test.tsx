// The system log and its timers live outside React's tree: entries, level
// changes and decay re-render nothing of the application while the
// diagnostics tab is closed.
import { act, cleanup, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { AgeWarden } from "../account/age/ageWarden.ts";
import {
  createAccountStore,
  initialAccountState,
} from "../account/accountState.ts";
import { createSystemLog } from "../foundation/diagnostics/systemLog.ts";
import { App } from "./App";
import type { PageServices } from "./pageServices.ts";
import { ManualAuth } from "./testing/manualAuth";

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("glimmet_den_device_type", "laptop");
  localStorage.setItem("glimmet_den_seen_onboarding_v3", "true");
  vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

test("log entries, the alarm and the decay cause no render of the workspace", async () => {
  const log = createSystemLog();
  const warden = new AgeWarden({
    store: createAccountStore(initialAccountState(false)),
    db: { setDoc: async () => {} },
    notify: () => {},
  });
  const services = {
    log,
    warden,
    handle: { get: () => null, subscribe: () => () => {} },
    removal: () => {
      throw new Error("not used");
    },
    runDiagnostics: async () => {},
    calendarCount: () => 0,
    forceSync: async () => {},
  } satisfies PageServices;
  const auth = new ManualAuth();
  let renders = 0;
  render(
    <Profiler id="app" onRender={() => void (renders += 1)}>
      <App auth={auth} services={services} />
    </Profiler>,
  );
  auth.emit({ uid: "u1", isAnonymous: true, email: null });
  await screen.findByLabelText("Message", {}, { timeout: 15_000 });
  await act(async () => {});
  const before = renders;
  vi.useFakeTimers();
  act(() => {
    for (let i = 0; i < 60; i++)
      log.add(`entry ${i} FAIL`, i % 2 ? "err" : "warn");
    vi.advanceTimersByTime(120_000);
  });
  expect(log.get().entries.length).toBe(50);
  expect(log.get().problemLevel).toBe(0);
  expect(renders).toBe(before);
  warden.stop();
  // The workspace is a lazy chunk: its first load may take a while on a busy machine.
}, 30_000);
