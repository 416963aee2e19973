import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadAllLanguagesFirst } from "../../foundation/i18n/testing/allLanguages.ts";
import { VoteReasons } from "./VoteReasons.tsx";

loadAllLanguagesFirst();
afterEach(cleanup);

describe("the reasons under a bad vote", () => {
  it.each([
    ["en", "Why was this response bad?", "Didn't follow prompt"],
    ["zh", "这个回答哪里不好？", "没有按提示做"],
    ["de", "Warum war diese Antwort schlecht?", "Aufforderung nicht befolgt"],
  ])(
    "read in %s while the chosen reason is stored in English",
    (language, label, shown) => {
      const onChoose = vi.fn();
      const { rerender } = render(
        <VoteReasons chosen={null} onChoose={onChoose} language={language} />,
      );
      screen.getByRole("group", { name: label });
      fireEvent.click(screen.getByRole("button", { name: shown }));
      expect(onChoose).toHaveBeenCalledWith("Didn't follow prompt");
      rerender(
        <VoteReasons
          chosen="Didn't follow prompt"
          onChoose={onChoose}
          language={language}
        />,
      );
      expect(
        screen
          .getByRole("button", { name: `● ${shown}` })
          .getAttribute("aria-pressed"),
      ).toBe("true");
    },
  );
});
