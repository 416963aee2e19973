// The calendar screens over the real store, in states reached without the
// network: accounts read back from the device after a restart, the add form,
// the Choose Calendars and Delete Event dialogs.
import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { memoryStorage } from "../foundation/cloud/testing/fixtures.ts";
import { createNoticeStore } from "../foundation/notices/notices.ts";
import { ACCOUNT_KEYS, writeKey } from "../foundation/storage/localKeys.ts";
import { CalendarPanel } from "./CalendarPanel.tsx";
import { CalendarSyncCard } from "./CalendarSyncCard.tsx";
import { createCalendarStore } from "./calendarStore.ts";
import { NOTICES } from "./calendarTexts.ts";
import { ChooseCalendarsDialog } from "./ChooseCalendarsDialog.tsx";
import { DeleteEventDialog } from "./DeleteEventDialog.tsx";
import { useCalendarState } from "./useCalendar.ts";
import type { CalendarStore } from "./calendarStore.ts";

afterEach(cleanup);

const checked = (element: HTMLElement | undefined) =>
  (element as HTMLInputElement).checked;
const disabled = (element: HTMLElement) =>
  (element as HTMLButtonElement).disabled;

const MEMBER = { uid: "member-1", isAnonymous: false };

/** A member's store after a restart with `count` stored accounts (no network is reached). */
function restartedStore(count: number) {
  const storage = memoryStorage();
  writeKey(
    ACCOUNT_KEYS.syncedAccounts(MEMBER.uid),
    Array.from({ length: count }, (_, i) => ({
      id: `google-${i}`,
      email: `p${i}@example.test`,
      provider: "google",
    })),
    storage,
  );
  const notices = createNoticeStore({ set: () => 0, clear: () => undefined });
  const offline = () => Promise.reject(new Error("no network in this test"));
  const store = createCalendarStore({
    user: () => MEMBER,
    settings: { oauthUrl: "", calendarApiUrl: "", builtInClientId: "" },
    origin: "http://den.test",
    platform: () => "browser",
    transport: { relay: offline, direct: offline },
    fetchConfig: offline,
    apiUrl: (path) => path,
    openWindow: () => null,
    screen: () => ({ width: 1280, height: 800 }),
    desktopLink: () => undefined,
    storage,
    notices,
    log: () => undefined,
    now: () => new Date(),
    nonce: () => "n",
    random: () => 0,
    desktopCancelled: () => false,
  });
  store.setUser(MEMBER);
  store.setEnabled(true);
  return { store, notices, storage };
}

function Dialogs({ store }: { store: CalendarStore }) {
  const state = useCalendarState(store);
  return (
    <>
      <CalendarPanel store={store} state={state} language="en" />
      <ChooseCalendarsDialog store={store} state={state} language="en" />
      <DeleteEventDialog store={store} state={state} language="en" />
    </>
  );
}

describe("the settings card", { timeout: 30_000 }, () => {
  it("shows stored accounts as expired with Reconnect, five of five locking the Google tile", () => {
    const { store, notices } = restartedStore(5);
    render(<CalendarSyncCard store={store} language="en" />);
    const card = screen.getByRole("group", {
      name: "Calendar Synchronization",
    });
    expect(
      checked(within(card).getByRole("switch", { name: /Sync Calendar/ })),
    ).toBe(true);
    fireEvent.click(
      within(card).getByRole("button", { name: "View Synced Accounts" }),
    );
    expect(
      within(card).getByText("Currently Synced Accounts (5/5)"),
    ).toBeTruthy();
    expect(within(card).getAllByText("Expired")).toHaveLength(5);
    expect(
      within(card).getByRole("button", { name: "Reconnect p0@example.test" }),
    ).toBeTruthy();
    expect(
      disabled(within(card).getByRole("button", { name: /Google Calendar/ })),
    ).toBe(true);
    expect(
      disabled(within(card).getByRole("button", { name: /Microsoft Outlook/ })),
    ).toBe(true);
    expect(within(card).getByText("Coming Soon")).toBeTruthy();

    fireEvent.click(
      within(card).getByRole("button", { name: "Remove p0@example.test" }),
    );
    expect(
      within(card).getByText("Currently Synced Accounts (4/5)"),
    ).toBeTruthy();
    expect(
      disabled(within(card).getByRole("button", { name: /Google Calendar/ })),
    ).toBe(false);
    expect(notices.list().map((n) => n.text)).toEqual([NOTICES.removed]);

    fireEvent.click(
      within(card).getByRole("button", { name: "Hide Synced Accounts" }),
    );
    expect(within(card).queryByText(/Currently Synced Accounts/)).toBeNull();
    fireEvent.click(
      within(card).getByRole("switch", { name: /Sync Calendar/ }),
    );
    expect(
      within(card).queryByRole("button", { name: /Google Calendar/ }),
    ).toBeNull();
  });

  it("says so when no account is linked, and the panel offers to authorize", () => {
    const { store } = restartedStore(0);
    render(<CalendarSyncCard store={store} language="en" />);
    fireEvent.click(
      screen.getByRole("button", { name: "View Synced Accounts" }),
    );
    expect(screen.getByText("No accounts synced")).toBeTruthy();
    fireEvent.click(
      screen.getByRole("button", { name: "📅 Your Calendar Events" }),
    );
    const panel = screen.getByRole("dialog", { name: "Your Calendar Events" });
    expect(
      within(panel).getByText(
        "You need to authorize access to see your events.",
      ),
    ).toBeTruthy();
    expect(
      within(panel).getByRole("button", {
        name: "Authorize Google Calendar Sync",
      }),
    ).toBeTruthy();
    expect(
      within(panel).queryByRole("button", { name: "Add Event" }),
    ).toBeNull();
  });
});

describe("the panel and its dialogs", { timeout: 30_000 }, () => {
  it("adds through the form and the Choose Calendars dialog, which needs one account chosen", () => {
    const { store } = restartedStore(2);
    render(<Dialogs store={store} />);
    expect(screen.getByText("No events scheduled for today.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add Event" }));
    const form = screen.getByRole("form", { name: "Add Event" });
    const deploy = within(form).getByRole("button", { name: "Deploy Event" });
    expect(disabled(deploy)).toBe(true);

    fireEvent.click(within(form).getByRole("radio", { name: /Task/ }));
    expect(within(form).getByLabelText("Protocol Timing")).toHaveProperty(
      "value",
      "12:00",
    );
    fireEvent.click(within(form).getByRole("radio", { name: /Birthday/ }));
    const title = within(form).getByPlaceholderText("Whose birthday?");
    fireEvent.change(title, { target: { value: "Ana" } });
    fireEvent.click(deploy);
    expect(screen.queryByRole("form", { name: "Add Event" })).toBeNull();

    const chooser = screen.getByRole("dialog", { name: "Choose Calendars" });
    expect(store.get().chooser?.draft.title).toBe("🎂 Birthday: Ana");
    const [first, second] = within(chooser).getAllByRole("switch");
    expect(checked(first)).toBe(true);
    expect(checked(second)).toBe(true);
    fireEvent.click(first!);
    fireEvent.click(second!);
    expect(
      disabled(within(chooser).getByRole("button", { name: /Confirm Add/ })),
    ).toBe(true);
    fireEvent.click(within(chooser).getByRole("button", { name: "Cancel" }));
    expect(
      screen.queryByRole("dialog", { name: "Choose Calendars" }),
    ).toBeNull();
  });

  it("asks before deleting and closes on Cancel or Escape", () => {
    const { store } = restartedStore(1);
    render(<Dialogs store={store} />);
    act(() =>
      store.requestDelete({
        id: "e1",
        accountId: "google-0",
        summary: "Old plan",
      }),
    );
    const dialog = screen.getByRole("alertdialog", { name: "Delete Event?" });
    expect(dialog.textContent).toContain(
      'Are you sure you want to delete "Old plan"? This action cannot be undone.',
    );
    expect(document.activeElement).toBe(
      within(dialog).getByRole("button", { name: "Cancel" }),
    );
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(store.get().deleteTarget).toBeNull();
  });
});
