// The start and stop of what a whole test file shares.
import { after, before } from "node:test";

import { launchBrowser } from "./browser.mjs";

/**
 * One service (from `start`) and one browser for the test file: started
 * before its first test, stopped after its last.
 */
export function servicePerFile(start) {
  const running = { service: null, browser: null };
  before(async () => {
    running.service = await start();
    running.browser = await launchBrowser();
  });
  after(async () => {
    await running.browser?.close();
    await running.service?.stop();
  });
  return running;
}
