import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, test } from "vitest";
import type { AuthUser } from "../foundation/startup/authStatus.ts";
import { ACCOUNT_ROLE_PATH, useAdministrator } from "./useAdministrator.ts";

const member = { uid: "u-1", isAnonymous: false, email: "m@example.test" };

/** The service's answers as it sends them, and the paths it was asked. */
function service(status: number, body: unknown) {
  const asked: string[] = [];
  const request = async (path: string) => {
    asked.push(path);
    return new Response(JSON.stringify(body), { status });
  };
  return { asked, request };
}

describe("administrators the service names", () => {
  test.each([
    ["a yes", 200, { administrator: true }, true],
    ["a no", 200, { administrator: false }, false],
    ["a refusal", 401, { error: "AUTH_REQUIRED" }, false],
    ["a non-boolean", 200, { administrator: "yes" }, false],
  ])("%s from the service", async (_name, status, body, expected) => {
    const { asked, request } = service(status, body);
    const { result } = renderHook(() =>
      useAdministrator(member as AuthUser, request),
    );
    await waitFor(() => expect(asked).toEqual([ACCOUNT_ROLE_PATH]));
    await waitFor(() => expect(result.current).toBe(expected));
  });

  test("a guest is not asked about", async () => {
    const { asked, request } = service(200, { administrator: true });
    const guest = { uid: "g-1", isAnonymous: true, email: null };
    const { result } = renderHook(() =>
      useAdministrator(guest as AuthUser, request),
    );
    expect(result.current).toBe(false);
    expect(asked).toEqual([]);
  });
});
