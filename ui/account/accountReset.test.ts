import { afterEach, describe, expect, test, vi } from "vitest";
import {
  accountResetNames,
  registerAccountReset,
  resetAccountState,
} from "./accountReset.ts";
import { userKeyOf } from "./userKey.ts";

describe("user key", () => {
  test.each([
    [null, null],
    [undefined, null],
    [{ uid: "u1", isAnonymous: false }, "u1:authenticated"],
    [{ uid: "u1", isAnonymous: true }, "u1:anonymous"],
  ])("%o", (user, key) => expect(userKeyOf(user)).toBe(key));
});

describe("per-account reset registry", () => {
  const leave: (() => void)[] = [];
  afterEach(() => leave.splice(0).forEach((fn) => fn()));

  test("every joined store is reset with the new key, even when one fails", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: string[] = [];
    leave.push(
      registerAccountReset("a", (key) => seen.push(`a ${key}`)),
      registerAccountReset("broken", () => {
        throw new Error("no");
      }),
      registerAccountReset("b", (key) => seen.push(`b ${key}`)),
    );
    resetAccountState("u2:authenticated");
    expect(seen).toEqual(["a u2:authenticated", "b u2:authenticated"]);
    expect(console.error).toHaveBeenCalledOnce();
  });

  test("joining again under a name replaces the reset; leaving removes only one's own", () => {
    const seen: string[] = [];
    const first = registerAccountReset("store", () => seen.push("first"));
    leave.push(registerAccountReset("store", () => seen.push("second")));
    first(); // the replaced registration leaving must not remove the new one
    resetAccountState(null);
    expect(seen).toEqual(["second"]);
    expect(accountResetNames()).toEqual(["store"]);
  });
});
