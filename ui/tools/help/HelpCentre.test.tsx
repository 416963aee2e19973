import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadLanguage } from "../../foundation/i18n/translate.ts";
import { INSTALLED_CATALOGUE } from "../toolCards.tsx";
import { createCatalogue } from "../catalogue/entries.ts";
import { HelpCentre } from "./HelpCentre.tsx";

afterEach(cleanup);

const expanded = () =>
  Array.from(document.querySelectorAll('button[aria-expanded="true"]'), (b) =>
    b.textContent?.replace(/[▲▼]/g, ""),
  );

describe("help centre", () => {
  it("opens one section at a time, the cards first, and closes the open one", () => {
    render(<HelpCentre language="en" catalogue={INSTALLED_CATALOGUE} />);
    expect(screen.getByText("Node Operations & Knowledge Base")).toBeTruthy();
    expect(expanded()).toEqual([
      "🃏HOW SMART CARDS WORKFirst-Word Activation Command Protocol",
    ]);
    fireEvent.click(screen.getByText("Privacy FAQ"));
    expect(expanded()).toEqual([
      "🔐Privacy FAQEncryption, storage & data control",
    ]);
    expect(screen.getByText("What other users can see")).toBeTruthy();
    fireEvent.click(screen.getByText("Privacy FAQ"));
    expect(expanded()).toEqual([]);
    expect(document.querySelector('[role="region"]')).toBeNull();
  });

  it("lists every card in catalogue order with its keyword and example", () => {
    render(<HelpCentre language="en" catalogue={createCatalogue()} />);
    const cards = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(cards).toHaveLength(8);
    expect(cards[0]).toBe("🧮 CalculatorKeyword: calcExample: calc 15% of 200");
    expect(cards[3]).toBe("🗺️ MapsKeyword: mapExample: map search coffee");
  });

  it("reads in the chosen language, cards, privacy answers and troubleshooting alike", async () => {
    await loadLanguage("ja");
    render(<HelpCentre language="ja" catalogue={createCatalogue()} />);
    const cards = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(cards[0]).toBe("🧮 Calculatorキーワード： calc例： calc 15% of 200");
    fireEvent.click(screen.getByText("プライバシーに関するよくある質問"));
    expect(screen.getByText("他のユーザーに見えるもの")).toBeTruthy();
    expect(
      screen.getByText("AI の回答全文は他のユーザーに表示されません。"),
    ).toBeTruthy();
    expect(screen.queryByText(/other users/)).toBeNull();
    fireEvent.click(screen.getByText("トラブルシューティング"));
    expect(screen.getByText("AI の生成が終わらないとき：")).toBeTruthy();
  });

  it("offers the feedback form only where the panel has that tab", () => {
    const open = vi.fn();
    const { rerender } = render(
      <HelpCentre language="en" catalogue={INSTALLED_CATALOGUE} />,
    );
    expect(screen.queryByText("Open Feedback Form")).toBeNull();
    rerender(
      <HelpCentre
        language="en"
        catalogue={INSTALLED_CATALOGUE}
        onOpenFeedback={open}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Open Feedback Form" }));
    expect(open).toHaveBeenCalledOnce();
  });
});
