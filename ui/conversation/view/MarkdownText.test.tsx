import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MarkdownText } from "./MarkdownText";

afterEach(cleanup);

describe("MarkdownText", () => {
  it("fetches a remote image only after Load image is pressed", () => {
    const { container } = render(
      <MarkdownText text={"See ![chart](https://img.example/chart.png)"} />,
    );
    const image = container.querySelector("img")!;
    expect(image.getAttribute("src")).toBeNull();
    expect(image.hidden).toBe(true);
    fireEvent.click(
      screen.getByRole("button", {
        name: 'Load image "chart" from img.example',
      }),
    );
    expect(image.getAttribute("src")).toBe("https://img.example/chart.png");
    expect(image.hidden).toBe(false);
    expect(screen.queryByRole("button")).toBeNull();
  });
});
