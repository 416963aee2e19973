// The companions on screen with the real sessions over an in-memory
// document store: the workspace around them does not re-render as they
// tick, a companion's speech in the page's language, the Sanctuary's limit
// and apology, and Delete Every Pet's arming.
import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { Profiler, useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { AccountStore } from "../../account/accountState.ts";
import { loadLanguage } from "../../foundation/i18n/translate.ts";
import { en } from "../../foundation/i18n/tables/en.ts";
import { ja } from "../../foundation/i18n/tables/ja.ts";
import { companionAccount } from "../companionAccount.ts";
import { CompanionSession } from "../companionSession.ts";
import { speciesOf } from "../species.ts";
import { memberWithPets } from "../testing/member.ts";
import { memoryPets, seededRandom, testPage } from "../testing/memoryPets.ts";
import { TestCompanionLayer } from "../testing/TestCompanionLayer.tsx";
import { RELEASE_ARMED_MS, ReleaseAllPets } from "./ReleaseAllPets.tsx";
import { SanctuaryPanel } from "./SanctuaryPanel.tsx";

const UID = "u1";
let store: AccountStore;
let pets: ReturnType<typeof memoryPets>;
let session: CompanionSession;

beforeEach(() => {
  vi.useFakeTimers();
  ({ store, pets } = memberWithPets(UID));
});
afterEach(() => {
  cleanup();
  session?.dispose();
  vi.useRealTimers();
});

function start() {
  session = new CompanionSession({
    account: companionAccount(store),
    db: pets.db,
    page: testPage(),
    notify: () => {},
    random: seededRandom(3),
  });
}

describe("drawing", { timeout: 120_000 }, () => {
  test("fifteen companions in scary mode tick without re-rendering the workspace", async () => {
    pets.seed(UID, 15);
    start();
    let workspaceRenders = 0;
    let spriteCommits = 0;
    let moves = 0;
    let lookChanges = 0;
    for (const c of session.companions()) {
      let look = c.getLook();
      let view = c.getView();
      c.subscribe(() => {
        if (c.getView().x !== view.x) moves++;
        if (c.getLook() !== look) lookChanges++;
        look = c.getLook();
        view = c.getView();
      });
    }
    function Workspace() {
      workspaceRenders += 1;
      const [text] = useState("conversation");
      return (
        <main>
          <p>{text}</p>
          <Profiler id="companions" onRender={() => spriteCommits++}>
            <TestCompanionLayer session={session} account={store} scaryMode />
          </Profiler>
        </main>
      );
    }
    render(<Workspace />);
    expect(document.querySelectorAll("[data-companion]")).toHaveLength(15);
    const afterMount = spriteCommits;
    moves = 0;
    lookChanges = 0;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20_000);
    });
    expect(workspaceRenders).toBe(1);
    // Moves are not drawn by React at all; only a changed look commits.
    expect(moves).toBeGreaterThan(15 * 15);
    expect(lookChanges).toBeLessThan(moves);
    expect(spriteCommits - afterMount).toBeLessThanOrEqual(lookChanges);
    // The moves still reach the page.
    const placed = document.querySelector<HTMLElement>("[data-companion]")!;
    const [c] = session.companions();
    expect(placed.style.transform).toBe(
      `translate3d(calc(${c!.getView().x}vw + 0px), calc(${c!.getView().y}vh + 0px), 0)`,
    );
    expect(
      document.querySelectorAll('.gc-body[data-angry="true"]'),
    ).toHaveLength(15);
  });
});

describe("speech", () => {
  test("a tapped companion says one of its species' lines in Japanese", async () => {
    await loadLanguage("ja");
    pets.seed(UID, 1, { type: "dog", name: "Pochi" });
    start();
    render(
      <TestCompanionLayer
        session={session}
        account={store}
        scaryMode={false}
        language="ja"
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "イヌのPochi" }));
    const keys = speciesOf("dog").lines;
    const said = screen.getByRole("status").textContent;
    expect(keys.map((key) => ja[key])).toContain(said);
    expect(keys.map((key) => en[key])).not.toContain(said);
  });
});

describe("sanctuary", () => {
  test("offers adoption below 15, the limit text at 15, and the apology during the revolt", async () => {
    pets.seed(UID, 14);
    start();
    const view = render(
      <SanctuaryPanel session={session} language="en" revolt={false} />,
    );
    screen.getByText("14 / 15 Active Friends");
    expect(
      screen.getAllByRole("button", { name: /cat|dog|Random/ }).length,
    ).toBeGreaterThan(0);
    await act(async () => {
      await session.adopt("Last", "panda");
    });
    screen.getByText("15 / 15 Active Friends");
    screen.getByText("Companion Chaos Limit");
    expect(screen.queryByRole("button", { name: /Random/ })).toBeNull();

    store.set((s) => ({
      fields: { ...s.fields, angerScore: 5, isRevoltActive: true },
    }));
    view.rerender(<SanctuaryPanel session={session} language="en" revolt />);
    fireEvent.click(screen.getByRole("button", { name: "Apologize 🙇‍♂️" }));
    expect(store.get().fields).toMatchObject({
      angerScore: 0,
      isRevoltActive: false,
    });
  });

  test("Delete Every Pet arms for 4 seconds, then a second press releases them all", async () => {
    pets.seed(UID, 3);
    localStorage.setItem("glimmet_den_pets", "[]");
    start();
    render(<ReleaseAllPets session={session} language="en" />);
    const button = () => screen.getByRole("button", { name: /Pet/ });
    fireEvent.click(button());
    expect(button().textContent).toBe("Confirm Release All Pets?");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(RELEASE_ARMED_MS);
    });
    expect(button().textContent).toBe("Delete Every Pet");
    fireEvent.click(button());
    fireEvent.click(button());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(pets.petDocs()).toHaveLength(0);
    expect(localStorage.getItem("glimmet_den_pets")).toBeNull();
    expect(button()).toHaveProperty("disabled", true);
  });
});
