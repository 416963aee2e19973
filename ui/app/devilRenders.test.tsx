// Devil mode's ticks redraw the game's own layer only: with a turn on
// screen, a vitality drain, a hazard tick and a stalker's drain re-render
// the HUD and the overlays and never the message list.
import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { conversationStore } from "../conversation/store/sharedStore.ts";
import { cloud } from "../foundation/cloud/index.ts";
import type { CardSeam } from "../conversation/view/seams.ts";
import { gameWith, manualClock } from "../devil/testing/gameFixture.ts";
import { Workspace } from "../workspace/Workspace.tsx";
import { useDevilWiring } from "./devilWiring.tsx";
import type { DevilGame } from "../devil/index.ts";

beforeEach(() => {
  localStorage.clear();
  // Replies never arrive: the turn stays on screen as it is.
  vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
});
afterEach(() => cleanup());

function Shell(props: {
  game: DevilGame;
  cards: CardSeam;
  onOverlayRender: () => void;
}) {
  const devil = useDevilWiring(props.game, "en");
  return (
    <Workspace
      user={{ uid: "u1", isAnonymous: false, email: "u1@example.test" }}
      language="en"
      administrator={false}
      dark={false}
      activeTab="chat"
      setActiveTab={() => {}}
      openSettings={() => {}}
      useGoogleMaps
      {...devil.workspace}
      seams={{ cards: props.cards }}
      overlay={(actions) => (
        <Profiler id="devil" onRender={props.onOverlayRender}>
          {devil.overlay(actions)}
        </Profiler>
      )}
    />
  );
}

test(
  "drain and hazard ticks re-render the HUD and overlays, never the message list",
  { timeout: 30_000 },
  async () => {
    const time = manualClock();
    const { game, random } = gameWith({ clock: time.clock });
    let listRenders = 0;
    let overlayRenders = 0;
    // The message list asks the card seam about every turn each time it draws.
    const cards: CardSeam = {
      cardFor: () => {
        listRenders += 1;
        return null;
      },
      openedToArmy: () => false,
      reopenCard: () => {},
    };
    // The store follows the page's sign-in, which knows nobody here: once it
    // has said so, the store works for a member as after a sign-in.
    const store = conversationStore();
    await new Promise<void>((resolve) =>
      cloud().auth.onUserChanged(() => resolve()),
    );
    store.setAccount({
      uid: "u1",
      isAnonymous: false,
      email: "u1@example.test",
    });
    render(
      <Shell
        game={game}
        cards={cards}
        onOverlayRender={() => void (overlayRenders += 1)}
      />,
    );
    // A Ghost turn: the prompt and ten replies waiting.
    fireEvent.click(screen.getByRole("button", { name: /Ghost/ }));
    fireEvent.change(screen.getByLabelText("Message"), {
      target: { value: "hello" },
    });
    fireEvent.keyDown(screen.getByLabelText("Message"), { key: "Enter" });
    // The lazy chunks take their time on a busy machine.
    const slow = { timeout: 15_000 };
    await screen.findByText("hello", {}, slow);
    await act(async () => {
      game.restore({ step: 3 });
    });
    await screen.findByRole(
      "complementary",
      { name: "Devil Mode status" },
      slow,
    );
    expect(listRenders).toBeGreaterThan(0);

    const before = { list: listRenders, overlay: overlayRenders };
    await act(async () => {
      // The drain, then hazard ticks that bring souls and a glitch.
      random.value = 0.1;
      time.advance(10_000);
    });
    expect(game.get().vitality).toBeLessThan(100);
    expect(game.get().souls.length).toBeGreaterThan(0);
    expect(document.querySelector("[data-vitality]")?.textContent).toBe(
      `${Math.round(game.get().vitality)}%`,
    );
    expect(overlayRenders).toBeGreaterThan(before.overlay);
    expect(listRenders).toBe(before.list);
  },
);
