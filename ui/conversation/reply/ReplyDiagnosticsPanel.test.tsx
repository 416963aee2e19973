// The administrators' panel behind a fallback answer, in the chosen language;
// what the providers said stays as it came.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadAllLanguagesFirst } from "../../foundation/i18n/testing/allLanguages.ts";
import { ReplyDiagnosticsPanel } from "./ReplyDiagnosticsPanel.tsx";

loadAllLanguagesFirst();
afterEach(cleanup);

const failure = {
  persona: "claude",
  errorMessage: "HTTP 429: quota exhausted | Fallback Error: HTTP 503",
};

describe("reply diagnostics panel", () => {
  it.each([
    ["en", "Provider diagnostics", "Raw details", "Copy HTTP status", "Copied"],
    [
      "ja",
      "プロバイダー診断",
      "詳細データ",
      "HTTP ステータス をコピー",
      "コピーしました",
    ],
    ["de", "Anbieter-Diagnose", "Rohdaten", "HTTP-Status kopieren", "Kopiert"],
  ])(
    "%s: labels, copy buttons and their answer",
    async (language, panel, details, copy, copied) => {
      const copyText = vi.fn(() => Promise.resolve());
      render(
        <ReplyDiagnosticsPanel
          failure={failure}
          copyText={copyText}
          language={language}
        />,
      );
      const region = screen.getByRole("region", { name: panel });
      expect(region.textContent).toContain(details);
      expect(region.textContent).toContain("HTTP 429: quota exhausted");
      fireEvent.click(screen.getByRole("button", { name: copy }));
      expect(copyText).toHaveBeenCalledTimes(1);
      expect(await screen.findByText(copied)).toBeTruthy();
    },
  );
});
