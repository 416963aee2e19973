// The device going offline and back in Chromium, against the real server
// and cloud: a member who signed up through the form sees "Offline Mode"
// while the browser is offline, and the badge goes once the cloud answers
// again after the connection returns.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  closeProfile,
  profilePastFirstStart,
  servicePerFile,
  signUpThroughForm,
  startSite,
} from "./support/index.mjs";

const running = servicePerFile(startSite);

test("offline shows the badge; back online the cloud is asked again and it goes", async () => {
  const context = await profilePastFirstStart(running.browser);
  await running.service.connect(context);
  const page = await context.newPage();
  try {
    await signUpThroughForm(page, running.service.url, {
      name: "Nia Offline",
      email: `offline-${Date.now()}@example.test`,
      password: "correct horse 42",
    });
    const badge = page.getByText("Offline Mode", { exact: true });
    assert.equal(await badge.count(), 0, "online after sign-up");

    const probes = [];
    // The probe is a read of "test/connection" from the service.
    page.on("request", (request) => {
      if (request.postData()?.includes('"test/connection"'))
        probes.push(request.url());
    });
    await context.setOffline(true);
    await badge.waitFor();

    probes.length = 0;
    await context.setOffline(false);
    await badge.waitFor({ state: "detached" });
    assert.ok(probes.length >= 1, "the reachability probe ran on the way back");
  } finally {
    await closeProfile(context);
  }
});
