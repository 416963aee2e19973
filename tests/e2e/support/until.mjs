// Waiting on what only a fake or the cloud can tell (they answer on their own time).
import assert from "node:assert/strict";

/** Waits until `check` holds, asking again every 100 ms for at most `timeoutMs`. */
export async function until(check, what, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
