// The companions alone on a page, over the real sessions and an in-memory
// document store, for the benchmark: fifteen companions, scary mode on or
// off, the notices, and hooks the benchmark reads.
import { createRoot } from "react-dom/client";
import { badgeAccount } from "../../ui/companion/badges/badgeAccount.ts";
import { BadgeSession } from "../../ui/companion/badges/badgeSession.ts";
import { companionAccount } from "../../ui/companion/companionAccount.ts";
import { CompanionSession } from "../../ui/companion/companionSession.ts";
import { memberWithPets } from "../../ui/companion/testing/member.ts";
import { testPage } from "../../ui/companion/testing/memoryPets.ts";
import { TestCompanionLayer } from "../../ui/companion/testing/TestCompanionLayer.tsx";
import { notices } from "../../ui/foundation/notices/notices.ts";
import { Toasts } from "../../ui/foundation/notices/Toasts.tsx";

const params = new URLSearchParams(location.search);
const count = Number(params.get("companions") ?? 15);
const scary = params.get("scary") !== "0";

const { store, pets } = memberWithPets("bench");
pets.seed("bench", count);
const session = new CompanionSession({
  account: companionAccount(store),
  db: pets.db,
  page: testPage(),
  notify: (n) => notices.show(n),
});
const badges = new BadgeSession({
  account: badgeAccount(store),
  db: { updateDoc: async () => {}, setDoc: async () => {} },
  notify: (n) => notices.show(n),
});
let moves = 0;
for (const companion of session.companions()) {
  let last = companion.getView();
  companion.subscribe(() => {
    const now = companion.getView();
    if (now.x !== last.x || now.y !== last.y) moves += 1;
    last = now;
  });
}

createRoot(document.getElementById("root")!).render(
  <>
    <TestCompanionLayer session={session} account={store} scaryMode={scary} />
    <Toasts />
  </>,
);

Object.assign(window, {
  bench: {
    moves: () => moves,
    /** Milliseconds from an award to its notice on screen. */
    award(id: string): Promise<number> {
      return new Promise((resolve) => {
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (document.querySelector('[data-notice-style="dark"]')) {
            observer.disconnect();
            resolve(performance.now() - start);
          }
        });
        observer.observe(document.body, { childList: true, subtree: true });
        badges.awardBadge(id);
      });
    },
    /** Resets the badges as the settings do, then clears the notices. */
    async reset() {
      await badges.resetBadges();
      for (const n of notices.list()) notices.dismiss(n.id);
    },
  },
});
