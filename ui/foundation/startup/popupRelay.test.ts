import { describe, expect, it } from "vitest";
import {
  OAUTH_MESSAGE_TYPE,
  relayPopupIfNeeded,
  type PopupWindow,
} from "./popupRelay";

function popup(hash: string, search: string, hasOpener = true) {
  const posted: [unknown, string][] = [];
  let closed = 0;
  document.body.innerHTML = '<div id="root"></div>';
  const win: PopupWindow = {
    opener: hasOpener
      ? { postMessage: (m, o) => void posted.push([m, o]) }
      : null,
    location: { hash, search, origin: "http://den.test" },
    document,
    close: () => void (closed += 1),
  };
  return { win, posted, closed: () => closed };
}

describe("relayPopupIfNeeded", () => {
  it.each([
    ["code in the query", "", "?code=abc&state=1", "Connection Authorized"],
    [
      "access token in the fragment",
      "#access_token=t&expires_in=3599",
      "",
      "Connection Authorized",
    ],
    ["id token in the fragment", "#id_token=t", "", "Connection Authorized"],
    // A declined consent is relayed too: the opener says so, and the UI never starts here.
    [
      "a declined consent in the fragment",
      "#error=access_denied",
      "",
      "Connection Cancelled",
    ],
    [
      "a declined consent in the query",
      "",
      "?error=access_denied&state=1",
      "Connection Cancelled",
    ],
  ])(
    "relays a popup with %s exactly once and replaces the page",
    (_label, hash, search, heading) => {
      const { win, posted, closed } = popup(hash, search);
      expect(relayPopupIfNeeded(win)).toBe(true);
      expect(posted).toEqual([
        [{ type: OAUTH_MESSAGE_TYPE, hash, search }, "http://den.test"],
      ]);
      expect(document.getElementById("root")).toBeNull();
      expect(document.querySelector("h1")?.textContent).toBe(heading);
      expect(closed()).toBe(1);
    },
  );

  it.each([
    ["no opener", "", "?code=abc", false],
    ["an error word that is no parameter", "#terror=1", "?mirror=x", true],
    ["opener but nothing to relay", "#section", "?tab=help", true],
  ])("leaves the page alone: %s", (_label, hash, search, hasOpener) => {
    const { win, posted, closed } = popup(hash, search, hasOpener);
    expect(relayPopupIfNeeded(win)).toBe(false);
    expect(posted).toEqual([]);
    expect(document.getElementById("root")).not.toBeNull();
    expect(closed()).toBe(0);
  });
});
