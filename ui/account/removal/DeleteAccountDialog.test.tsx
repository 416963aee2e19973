import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
} from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadAllLanguagesFirst } from "../../foundation/i18n/testing/allLanguages.ts";
import {
  OFFLINE,
  RemovalRefused,
  type DeletionStep,
} from "./accountRemoval.ts";
import { DeleteAccountDialog } from "./DeleteAccountDialog.tsx";

loadAllLanguagesFirst();
afterEach(cleanup);

describe("the delete-account dialog in another language", () => {
  it("shows what goes, each step and the removal's own refusal in it; a service's message stays as it came", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let step: (step: DeletionStep) => void = () => {};
    let fail: (error: Error) => void = () => {};
    const failures: string[] = [];
    render(
      <DeleteAccountDialog
        email="ana@example.test"
        canConfirmPassword={false}
        run={(progress) => {
          step = progress;
          return new Promise((_, reject) => (fail = reject));
        }}
        signInAgain={async () => {}}
        onDone={() => {}}
        onCancel={() => {}}
        onFailure={(message) => failures.push(message)}
        language="es"
      />,
    );
    screen.getByRole("alertdialog", {
      name: "Eliminar la cuenta de Glimmet Den",
    });
    screen.getByText("Historial de «Pregunta al ejército»");
    fireEvent.click(screen.getByRole("button", { name: "Eliminar mi cuenta" }));
    act(() => step("Deleting cloud data..."));
    screen.getByRole("button", { name: "Eliminando los datos de la nube..." });
    await act(async () => fail(new RemovalRefused(OFFLINE)));
    expect(screen.getByRole("alert").textContent).toBe(
      "Estás sin conexión. Vuelve a conectarte para que se puedan borrar tus datos de la nube.",
    );

    fireEvent.click(screen.getByRole("button", { name: "Eliminar mi cuenta" }));
    await act(async () => fail(new Error("The service said no.")));
    expect(screen.getByRole("alert").textContent).toBe("The service said no.");
    expect(failures).toEqual([OFFLINE, "The service said no."]);
  });
});
