// Why only the person's wake-ups count towards the revolt: fifteen idle
// companions for an hour, many times over, with every nap ending counted
// (as first described) and with only the person's wake-ups counted (as
// built). Same timings as the UI: wander every 5 s (a nap with chance
// 0.2 × 0.1), naps of 35 s, affection every 20 s (chance 0.3, ending a
// nap), one counted wake-up per 3.5 s, anger down by one 25 s after its
// last change, revolt at 5.
const HOURS = Number(process.env.REVOLT_HOURS ?? 500);
const STEP = 100; // ms

function idleHour(countNapEndings, random) {
  const napUntil = new Array(15).fill(0);
  let anger = 0;
  let lastCounted = -Infinity;
  let lastChange = 0;
  for (let t = 0; t <= 3_600_000; t += STEP) {
    if (anger > 0 && t - lastChange >= 25_000) {
      anger -= 1;
      lastChange = t;
    }
    for (let i = 0; i < 15; i++) {
      const phase = t + i * 300; // companions tick out of step
      if (napUntil[i] && t >= napUntil[i]) {
        napUntil[i] = 0;
        if (countNapEndings && t - lastCounted >= 3_500) {
          lastCounted = t;
          anger += 1;
          lastChange = t;
          if (anger === 5) return t;
        }
      }
      if (
        phase % 5_000 === 0 &&
        !napUntil[i] &&
        random() < 0.2 &&
        random() < 0.1
      )
        napUntil[i] = t + 35_000;
      if (phase % 20_000 === 0 && random() < 0.3) napUntil[i] = 0;
    }
  }
  return null;
}

for (const [label, counting] of [
  ["every nap ending counts", true],
  ["only the person's wake-ups count", false],
]) {
  const revolts = [];
  for (let h = 0; h < HOURS; h++) {
    const at = idleHour(counting, Math.random);
    if (at !== null) revolts.push(at / 60_000);
  }
  revolts.sort((a, b) => a - b);
  const median = revolts.length
    ? revolts[Math.floor(revolts.length / 2)].toFixed(1)
    : "—";
  console.log(
    `| ${label} | ${((revolts.length / HOURS) * 100).toFixed(1)} % of ${HOURS} idle hours | median ${median} min |`,
  );
}
