// Synchronising five linked calendars (100 events each in the listed two
// weeks) with the real calendar store, through the real API service's relay
// to the loopback Google Calendar fake, beside a raw fetch of the same five
// relay requests in sequence. Bundled by run.sh with esbuild, run in Node.
import { performance } from "node:perf_hooks";
import { eventually } from "../../ui/foundation/cloud/testing/fixtures.ts";
import { listUrl } from "../../ui/calendars/googleCalendarApi.ts";
import { openCalendarHarness } from "../../ui/calendars/testing/harness.ts";
import { startCalendarServices } from "../../ui/calendars/testing/startCalendarServices.mjs";

const rounds = Number(process.env.BENCH_ROUNDS ?? 50);
const warmup = 3;
const accounts = 5;
const eventsPerAccount = 100;

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[
    Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)
  ]!;
};

const services = await startCalendarServices();
try {
  const h = await openCalendarHarness(services);
  await eventually(() => h.store.get().listOwner !== null, "list owner");
  await h.store.loadConfig();
  h.store.setEnabled(true);
  const now = new Date();
  const emails = Array.from(
    { length: accounts },
    (_, i) => `bench-${i}@example.test`,
  );
  for (const email of emails) {
    for (let e = 0; e < eventsPerAccount; e++) {
      const start = new Date(
        now.getFullYear(),
        now.getMonth(),
        now.getDate(),
        8,
        e,
      );
      await services.addEvent(email, {
        summary: `Event ${e} of ${email}`,
        description: "Bench <b>event</b>",
        start: { dateTime: start.toISOString() },
        end: {
          dateTime: new Date(start.getTime() + 30 * 60_000).toISOString(),
        },
      });
    }
    await services.consentAs(email);
    h.store.link();
    await h.answerConsent();
    await eventually(
      () => h.store.get().accounts.some((a) => a.email === email),
      email,
    );
    await eventually(() => !h.store.get().busy, "idle");
  }
  if (h.store.get().events.length !== accounts * eventsPerAccount)
    throw new Error(`loaded ${h.store.get().events.length} events`);

  const tokens = h.store.get().accounts.map((a) => a.token!);
  const idToken = await h.client.auth.getIdToken();
  const url = listUrl(services.google["GOOGLE_CALENDAR_API_URL"]!, new Date());
  const raw = async () => {
    for (const token of tokens) {
      const response = await fetch(`${services.url}/api/calendar/proxy`, {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          Authorization: `Bearer ${idToken}`,
        },
        body: JSON.stringify({
          url,
          method: "GET",
          headers: { Authorization: `Bearer ${token}` },
        }),
      });
      const body = (await response.json()) as { items: unknown[] };
      if (body.items.length !== eventsPerAccount)
        throw new Error("raw fetch lost events");
    }
  };

  const syncTimes: number[] = [];
  const rawTimes: number[] = [];
  for (let round = 0; round < warmup + rounds; round++) {
    let t = performance.now();
    await h.store.syncAll();
    const sync = performance.now() - t;
    if (h.store.get().events.length !== accounts * eventsPerAccount)
      throw new Error("sync lost events");
    t = performance.now();
    await raw();
    const direct = performance.now() - t;
    if (round >= warmup) {
      syncTimes.push(sync);
      rawTimes.push(direct);
    }
  }
  const before = (await services.calendarRequests()).length;
  await new Promise((resolve) =>
    setTimeout(resolve, Number(process.env.BENCH_IDLE_MS ?? 10_000)),
  );
  const idleRequests = (await services.calendarRequests()).length - before;

  const row = (name: string, values: number[], base: number[]) =>
    `| ${name} | ${percentile(values, 50).toFixed(1)} | ${percentile(values, 99).toFixed(1)} | ${(percentile(values, 50) / percentile(base, 50)).toFixed(2)} |`;
  console.log(
    `### calendars — sync of ${accounts} accounts × ${eventsPerAccount} events (${rounds} rounds)\n`,
  );
  console.log("| Measure | p50 ms | p99 ms | p50 / raw fetch |");
  console.log("| --- | --- | --- | --- |");
  console.log(
    row("raw fetch of the 5 relay requests (baseline)", rawTimes, rawTimes),
  );
  console.log(
    row("store syncAll (5 accounts, sorted, plain text)", syncTimes, rawTimes),
  );
  console.log(
    `\nTarget < 1000 ms: ${percentile(syncTimes, 99) < 1000 ? "met" : "MISSED"} (p99).`,
  );
  console.log(
    `Calendar API requests while the store sat idle for ${(Number(process.env.BENCH_IDLE_MS ?? 10_000) / 1000).toFixed(0)} s: ${idleRequests}.`,
  );
  await h.close();
} finally {
  await services.stop();
}
