import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLanguage } from "../foundation/i18n/translate.ts";
import { noticeText, notices } from "../foundation/notices/notices.ts";
import { ConversationMessages } from "../conversation/view/ConversationMessages.tsx";
import type { ShownMessage } from "../conversation/view/viewTypes.ts";
import type { CardEntry, Catalogue } from "./catalogue/types.ts";
import { splitResolverLabel } from "./panel/panelFrames.ts";
import { useToolCards, type ToolCardsOptions } from "./toolCards.tsx";

// A card's body is its own module, loaded when first drawn: load them up
// front so that a slow first transform does not count against a test.
const LOADED = { timeout: 15_000 };
beforeAll(async () => {
  await Promise.all([
    import("./calculator/CalculatorCard.tsx"),
    import("./worldClock/WorldClockCard.tsx"),
  ]);
}, 60_000);

afterEach(() => {
  cleanup();
  notices.list().forEach((n) => notices.dismiss(n.id));
});

const PERSONAS = ["flash", "pro", "claude"];
let ids = 0;
const user = (content: string): ShownMessage => ({
  id: `u${++ids}`,
  role: "user",
  content,
});
const marker = (): ShownMessage => ({
  id: `c${++ids}`,
  role: "ai",
  persona: "flash",
  content: "[SMART_CARD]",
  status: "done",
});
const replies = () =>
  PERSONAS.map((persona): ShownMessage => ({
    id: `r${++ids}`,
    role: "ai",
    persona,
    content: `${persona} says hi`,
    status: "done",
  }));

function Conversation(props: {
  messages: ShownMessage[];
  options?: ToolCardsOptions;
  typing?: boolean;
  onAskArmy?: (prompt: string) => void;
  language?: string;
}) {
  const language = props.language ?? "en";
  const cards = useToolCards(language, props.options);
  return (
    <ConversationMessages
      messages={props.messages}
      language={language}
      administrator={false}
      typing={props.typing ?? false}
      onRetry={() => undefined}
      onOpenSettings={() => undefined}
      onAskArmy={props.onAskArmy}
      seams={{ cards: cards.view }}
    />
  );
}

const panels = () =>
  Array.from(document.querySelectorAll("[data-smart-card]")).map((el) =>
    el.getAttribute("data-smart-card"),
  );

describe("card turns in the conversation", () => {
  it("draws the card in place of the card message and runs the calculator", async () => {
    render(<Conversation messages={[user("calc 2+2*3"), marker()]} />);
    const panel = screen.getByRole("region", { name: "Glimmet Math Solver" });
    expect(within(panel).getByText("Algebra Core Engine")).toBeTruthy();
    expect(await within(panel).findByText("= 8", {}, LOADED)).toBeTruthy();
    expect(
      within(panel).getByText("Smart Card Intelligence Actions"),
    ).toBeTruthy();
    expect(document.body.textContent).not.toContain("[SMART_CARD]");
    expect(document.querySelectorAll("[data-reply-card]")).toHaveLength(0);
  });

  it("speaks the chosen language on its frame, body and notices", async () => {
    await loadLanguage("ja");
    const write = vi.fn(() => Promise.resolve());
    vi.stubGlobal("navigator", {
      ...navigator,
      clipboard: { writeText: write },
    });
    render(
      <Conversation messages={[user("calc 2+2*3"), marker()]} language="ja" />,
    );
    const panel = screen.getByRole("region", { name: "Glimmet 数学ソルバー" });
    expect(await within(panel).findByText("計算結果", {}, LOADED)).toBeTruthy();
    fireEvent.click(
      within(panel).getByRole("button", { name: "途中式を表示" }),
    );
    expect(within(panel).getByRole("region", { name: "途中式" })).toBeTruthy();
    fireEvent.click(
      within(panel).getByRole("button", { name: "結果をコピー" }),
    );
    await waitFor(() =>
      expect(notices.list().map((n) => noticeText(n, "ja"))).toEqual([
        "計算結果をクリップボードにコピーしました！",
      ]),
    );
  });

  it("opens a prompt to the army and back, keeping marker-only turns on their card", async () => {
    const onAskArmy = vi.fn();
    const prompt = "time in tokyo";
    const first = [user(prompt), marker()];
    const { rerender } = render(
      <Conversation messages={first} onAskArmy={onAskArmy} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "🪖 Ask the Army" }));
    expect(onAskArmy).toHaveBeenCalledWith(prompt);

    // The pipeline stores the same prompt again with every persona's reply.
    const asked = [...first, user(prompt), ...replies()];
    rerender(<Conversation messages={asked} onAskArmy={onAskArmy} />);
    expect(panels()).toEqual(["Time"]);
    const opened = screen.getByRole("region", { name: "Replies" });
    expect(within(opened).getAllByText(/says hi/)).toHaveLength(3);
    expect(document.body.textContent).not.toContain("[SMART_CARD]");

    // Another conversation's card turn for the same prompt keeps its card.
    rerender(
      <Conversation
        messages={[user(prompt), marker()]}
        onAskArmy={onAskArmy}
      />,
    );
    expect(panels()).toEqual(["Time"]);
    expect(
      screen.queryByRole("button", { name: "🃏 Open Smart Card" }),
    ).toBeNull();

    rerender(<Conversation messages={asked} onAskArmy={onAskArmy} />);
    fireEvent.click(screen.getByRole("button", { name: "🃏 Open Smart Card" }));
    expect(panels()).toEqual(["Time", "Time"]);
    expect(document.querySelectorAll("[data-reply-card]")).toHaveLength(0);
  });

  it("lets Ask the Army wait while a send runs", () => {
    render(<Conversation messages={[user("calc 1+1"), marker()]} typing />);
    const button = screen.getByRole("button", {
      name: "🪖 Ask the Army",
    }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
  });

  it("keeps the permission boxes of a card prompt sent while map data is off", () => {
    const refused = PERSONAS.map((persona): ShownMessage => ({
      id: `p${++ids}`,
      role: "ai",
      persona,
      content: "error due to the lack of permission",
      status: "done",
      errorInfo: {
        type: "permission",
        message: "Permission Required",
        advice: "please enable Use Google Maps data to access the maps",
      },
    }));
    render(
      <Conversation
        messages={[user("map search pharmacy near me"), ...refused]}
      />,
    );
    expect(panels()).toEqual([]);
    expect(
      screen.getAllByRole("button", { name: "Permission Required" }),
    ).toHaveLength(3);
    expect(
      screen.queryByRole("button", { name: "🃏 Open Smart Card" }),
    ).toBeNull();
  });

  it("leaves prompts without a card to the personas", () => {
    render(<Conversation messages={[user("Calculate 5 + 5"), ...replies()]} />);
    expect(panels()).toEqual([]);
    expect(document.querySelectorAll("[data-reply-card]")).toHaveLength(3);
  });

  it("traces detection only when a turn's answer changes", () => {
    const log = vi.fn();
    const messages = [user("calc 1+1"), marker()];
    const { rerender } = render(
      <Conversation messages={messages} options={{ log }} />,
    );
    rerender(<Conversation messages={[...messages]} options={{ log }} />);
    rerender(
      <Conversation messages={[...messages]} options={{ log }} typing />,
    );
    expect(log.mock.calls.map((c) => c[0])).toEqual([
      "RENDER STEP 2 START - Smart Card Detection in render (group 1)",
      "RENDER STEP 2 END - Smart Card Detection in render (group 1)",
    ]);
    rerender(
      <Conversation
        messages={[user("hello"), ...replies()]}
        options={{ log }}
      />,
    );
    expect(log).toHaveBeenCalledTimes(4);
  });
});

// Two cards that share the word "when": the resolver and "Change Card".
const entry = (
  id: string,
  cardType: CardEntry["cardType"],
  score: number,
): CardEntry => ({
  id,
  name: id === "calculator" ? "Calculator" : "Time",
  cardType,
  icon: "",
  keywords: ["when", id],
  evaluate: () => ({
    confidenceScore: score,
    resolverLabel: id === "calculator" ? "🧮 Solve it" : "Clock face",
  }),
});
const sharing = (calc: number, time: number): Catalogue => [
  entry("calculator", "Calculator", calc),
  entry("time", "Time", time),
];

describe("the resolver", () => {
  it("asks which card a shared word meant and draws the one chosen", async () => {
    render(
      <Conversation
        messages={[user("when 2+2"), marker()]}
        options={{ catalogue: sharing(0.9, 0.85) }}
      />,
    );
    const resolver = screen.getByRole("region", { name: "Intent Resolver" });
    expect(within(resolver).getByText("Ambiguity Arbitrated")).toBeTruthy();
    expect(within(resolver).getByText('"when 2+2"')).toBeTruthy();
    // No footer on the resolver.
    expect(within(resolver).queryByText("🪖 Ask the Army")).toBeNull();
    const choices = within(resolver).getAllByRole("button");
    expect(choices.map((b) => b.textContent)).toEqual([
      '🧮Solve itResolve to Calculator · First word "when" matches command keyword',
      '✨Clock faceResolve to Time · First word "when" matches command keyword',
    ]);
    fireEvent.click(choices[1]!);
    expect(panels()).toEqual(["Time"]);
    expect(
      await screen.findByRole(
        "button",
        { name: "Compare World Zones" },
        LOADED,
      ),
    ).toBeTruthy();

    // The other card remains one press away.
    fireEvent.click(screen.getByRole("button", { name: "Change Card" }));
    expect(panels()).toEqual(["IntentResolver"]);
    fireEvent.click(screen.getByRole("button", { name: /Solve it/ }));
    expect(await screen.findByText("= 4", {}, LOADED)).toBeTruthy();
  });

  it.each([
    [0.95, 0.5, true], // dominated, but the other card scores 0.2 or more
    [0.95, 0.19, false],
  ])("calculator %s, time %s: Change Card shown %s", (calc, time, shown) => {
    render(
      <Conversation
        messages={[user("when 2+2"), marker()]}
        options={{ catalogue: sharing(calc, time) }}
      />,
    );
    expect(panels()).toEqual(["Calculator"]);
    expect(screen.queryByRole("button", { name: "Change Card" }) !== null).toBe(
      shown,
    );
  });

  it.each([
    ["🧮 Solve mathematical expression", "🧮", "Solve mathematical expression"],
    ["⏰ Current Time (Local)", "⏰", "Current Time (Local)"],
    ["Calculator Smart Card", "✨", "Calculator Smart Card"],
    ["ab c", "ab", "c"],
    ["NoSpace", "✨", "NoSpace"],
  ])("splits %j", (label, emoji, text) => {
    expect(splitResolverLabel(label)).toEqual({ emoji, text });
  });
});

describe("Copy Result", () => {
  const writeText = vi.fn<(text: string) => Promise<void>>();
  const drawCalculator = async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    render(<Conversation messages={[user("calc 10 / 4"), marker()]} />);
    await screen.findByText("= 2.5", {}, LOADED);
    return screen.getByRole("button", { name: "Copy Result" });
  };

  it("reports success only once the clipboard took the text", async () => {
    let answer: () => void = () => undefined;
    writeText.mockImplementation(() => new Promise((done) => (answer = done)));
    fireEvent.click(await drawCalculator());
    expect(writeText).toHaveBeenCalledWith("2.5");
    expect(notices.list()).toEqual([]);
    expect(screen.queryByRole("button", { name: "Copied!" })).toBeNull();
    await act(async () => answer());
    expect(notices.list().map((n) => [n.kind, n.text])).toEqual([
      ["success", "Copied mathematical result to clipboard!"],
    ]);
    expect(screen.getByRole("button", { name: "Copied!" })).toBeTruthy();
  });

  it("shows the clipboard's failure instead of success", async () => {
    writeText.mockRejectedValue(new Error("Write permission denied."));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fireEvent.click(await drawCalculator());
    await waitFor(() =>
      expect(notices.list().map((n) => [n.kind, n.text])).toEqual([
        ["error", "Write permission denied."],
      ]),
    );
    expect(screen.getByRole("button", { name: "Copy Result" })).toBeTruthy();
  });
});
