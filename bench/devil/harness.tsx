// Devil mode's overlays alone on a page for the benchmark: the real game and
// its lazy layer in the second fight (the drains running), or, with
// ?peer=1, the peer: a bare button whose handler writes its count straight
// into the page. Both record each click's handling time and whether the
// next frame showed its result.
import { createRoot } from "react-dom/client";
import { DevilGame, type DevilHost } from "../../ui/devil/game.ts";
import { NO_WARES, SECOND_BOSS_HEALTH } from "../../ui/devil/state.ts";
import DevilLayer from "../../ui/devil/view/DevilLayer.tsx";

interface Click {
  readonly handling: number;
  readonly toFrame: number;
  readonly drawn: boolean;
}
const clicks: Click[] = [];
let started = 0;

/** Times a click from its first listener to after the page's own handler. */
function measure(target: () => Element | null, shown: () => string) {
  window.addEventListener(
    "click",
    () => {
      started = performance.now();
    },
    true,
  );
  window.addEventListener("click", () => {
    const handling = performance.now() - started;
    const expected = shown();
    requestAnimationFrame(() => {
      clicks.push({
        handling,
        toFrame: performance.now() - started,
        drawn: target()?.textContent?.includes(expected) ?? false,
      });
    });
  });
}

const root = document.getElementById("root")!;
if (new URLSearchParams(location.search).get("peer") === "1") {
  const button = document.createElement("button");
  button.dataset["peer"] = "";
  button.style.cssText = "font-size:48px;padding:40px;margin:120px";
  let count = 0;
  button.textContent = "0";
  button.addEventListener("click", () => {
    count += 1;
    button.textContent = String(count);
  });
  root.append(button);
  measure(
    () => button,
    () => String(count),
  );
} else {
  const host: DevilHost = {
    isGuest: () => false,
    ageGroup: () => "age13Plus",
    onAgeChange: () => () => {},
    askAge: () => {},
    awardBadge: () => {},
    recordDiscovery: () => {},
    discoveryShowing: () => false,
    onDiscoveryChange: () => () => {},
    notify: () => {},
    reload: () => {},
  };
  // No souls or stalkers come (draws of 0.99): the fight alone.
  const game = new DevilGame(host, { random: () => 0.99 });
  const fight = () =>
    game.restore({
      step: 5,
      bossFight: true,
      bossHealth: SECOND_BOSS_HEALTH,
      bossMax: SECOND_BOSS_HEALTH,
      wares: { ...NO_WARES, shadowArmor: true, absorption: 3, regeneration: 3 },
    });
  fight();
  createRoot(root).render(<DevilLayer game={game} language="en" />);
  measure(
    () => document.querySelector("[data-boss-health]"),
    () => `${game.get().bossHealth} / ${SECOND_BOSS_HEALTH}`,
  );
  Object.assign(window, { fight });
}
Object.assign(window, {
  bench: { clicks: () => clicks.splice(0) },
});
