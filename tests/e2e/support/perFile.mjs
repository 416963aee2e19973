// The start and stop of what a whole test file shares.
import { after, before } from "node:test";

import { launchBrowser } from "./browser.mjs";

/**
 * One service (from `start`) and one browser for the test file: started
 * before its first test, then `prepare(running)` when given, and stopped
 * after its last. (The runner does not wait for one file-level `before`
 * before starting the next, so what needs the service goes in `prepare`.)
 */
export function servicePerFile(start, prepare = async () => {}) {
  const running = { service: null, browser: null };
  before(async () => {
    running.service = await start();
    running.browser = await launchBrowser();
    await prepare(running);
  });
  after(async () => {
    await running.browser?.close();
    await running.service?.stop();
  });
  return running;
}
