import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";

afterEach(cleanup);

describe("App", () => {
  it("shows the product name and start-up line in the main landmark", () => {
    vi.stubGlobal("fetch", () => new Promise<Response>(() => {}));
    render(<App />);
    const main = screen.getByRole("main");
    expect(
      screen.getByRole("heading", { level: 1, name: "The Glimmet Den" }),
    ).toBe(main.querySelector("h1"));
    expect(main.textContent).toContain("Starting up…");
    expect(screen.getByRole("status").textContent).toBe("Checking services…");
  });

  it.each<[string, () => Promise<Response>, string]>([
    [
      "counts healthy services",
      async () =>
        new Response(
          JSON.stringify({
            OpenAI: { status: "healthy", detail: "Online", type: "api" },
            Grok: {
              status: "initializing",
              detail: "System starting",
              type: "api",
            },
          }),
          { headers: { "Content-Type": "application/json" } },
        ),
      "1 of 2 services healthy",
    ],
    [
      "reports a failed request",
      () => Promise.reject(new TypeError("Failed to fetch")),
      "API service unreachable",
    ],
  ])("status region %s", async (_label, respond, text) => {
    const requested: unknown[] = [];
    vi.stubGlobal("fetch", (input: unknown) => {
      requested.push(input);
      return respond();
    });
    render(<App />);
    const status = screen.getByRole("status");
    expect(await screen.findByText(text)).toBe(status);
    expect(requested).toEqual(["/api/diagnostics/health"]);
  });
});
