import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { loadAllLanguagesFirst } from "../i18n/testing/allLanguages.ts";
import { createNoticeStore, localText } from "./notices.ts";
import { Toasts } from "./Toasts.tsx";

loadAllLanguagesFirst();
afterEach(cleanup);

describe("notices from the text tables", () => {
  it.each([
    ["en", "Badge Achieved: Founder"],
    ["fr", "Badge obtenu : Founder"],
    ["ja", "バッジ獲得：Founder"],
  ])("read in %s, with their values", (language, shown) => {
    const store = createNoticeStore();
    const notice = localText("badge_achieved", { name: "Founder" });
    expect(notice.text).toBe("Badge Achieved: Founder");
    render(<Toasts store={store} language={language} />);
    act(() => void store.show({ kind: "success", ...notice }));
    expect(screen.getByRole("status").textContent).toBe(shown);
  });

  it("follow a change of language while shown; other notices stay as given", () => {
    const store = createNoticeStore();
    const { rerender } = render(<Toasts store={store} language="en" />);
    act(() => {
      store.show({ kind: "success", ...localText("age_verified_toast") });
      store.show({ kind: "error", text: "The service said no." });
    });
    rerender(<Toasts store={store} language="es" />);
    expect(screen.getByRole("status").textContent).toBe(
      "¡Edad verificada! Bienvenido a Glimmet Den.",
    );
    expect(screen.getByRole("alert").textContent).toBe("The service said no.");
  });
});
