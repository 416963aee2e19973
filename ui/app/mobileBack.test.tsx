// The back button over real dialogs: the account-deletion dialog goes before
// the badges tutorial, and while a deletion runs a press only warns.
import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { DeleteAccountDialog } from "../account/removal/DeleteAccountDialog.tsx";
import { BadgeTutorial } from "../companion/badges/view/BadgeTutorial.tsx";
import { pageBackButton } from "../foundation/platform/backButton.ts";

afterEach(cleanup);

function press() {
  let step: string | undefined;
  act(() => {
    step = pageBackButton.press();
  });
  return step;
}

test("a press closes the deletion dialog first, warns while it runs, then closes the tutorial", () => {
  const closeTutorial = vi.fn();
  const cancel = vi.fn();
  const failure = vi.fn();
  const screens = (deleting: boolean) => (
    <>
      <BadgeTutorial language="en" onClose={closeTutorial} />
      {deleting ? (
        <DeleteAccountDialog
          email="a@example.test"
          canConfirmPassword={false}
          run={() => new Promise(() => {})}
          signInAgain={async () => {}}
          onDone={() => {}}
          onCancel={cancel}
          onFailure={failure}
          language="en"
        />
      ) : null}
    </>
  );
  const view = render(screens(true));

  expect(press()).toBe("accountDeletion");
  expect(cancel).toHaveBeenCalledTimes(1);
  expect(closeTutorial).not.toHaveBeenCalled();

  fireEvent.click(screen.getByRole("button", { name: "Delete My Account" }));
  expect(press()).toBe("accountDeletion");
  expect(failure).toHaveBeenCalledWith(
    "Account deletion is still in progress.",
  );
  expect(cancel).toHaveBeenCalledTimes(1);

  view.rerender(screens(false));
  expect(press()).toBe("badgesTutorial");
  expect(closeTutorial).toHaveBeenCalledTimes(1);
});
