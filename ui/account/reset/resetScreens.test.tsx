// The sign-in screen's refusals beside their fields and its reset request,
// and the reset link's page when the link is no good, against the real
// glimmet-cloud service. A link that works is the browser journey's.
import {
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  test,
  vi,
} from "vitest";
import type { CloudClient } from "../../foundation/cloud/index.ts";
import {
  device,
  uniqueEmail,
} from "../../foundation/cloud/testing/fixtures.ts";
import {
  startCloud,
  type RunningCloud,
} from "../../foundation/cloud/testing/startCloud.mjs";
import type { AccountSession } from "../accountSession.ts";
import { SignInScreen } from "../SignInScreen.tsx";
import { MESSAGES } from "../signInErrors.ts";
import { browserAccountSession } from "../testing/browserSession.ts";
import { RESET_TEXTS } from "./passwordReset.ts";
import { en } from "../../foundation/i18n/tables/en.ts";
import { fr } from "../../foundation/i18n/tables/fr.ts";
import { ja } from "../../foundation/i18n/tables/ja.ts";
import { fill } from "../../foundation/i18n/translate.ts";
import { loadAllLanguagesFirst } from "../../foundation/i18n/testing/allLanguages.ts";
import { ResetPasswordPage } from "./ResetPasswordPage.tsx";

// Mail is set up, but the mail server is not there: the request is answered
// before any mail goes, as it always is.
let withMail: RunningCloud;
let withoutMail: RunningCloud;
beforeAll(async () => {
  [withMail, withoutMail] = await Promise.all([
    startCloud({
      GMAIL_USER: "den@example.test",
      GMAIL_APP_PASSWORD: "app-password",
      SMTP_URL: "smtp://127.0.0.1:9",
      SMTP_ALLOW_PLAINTEXT: "true",
    }),
    startCloud({ GMAIL_USER: "" }),
  ]);
});
afterAll(async () => {
  await Promise.all([withMail?.dispose(), withoutMail?.dispose()]);
});

const sessions: AccountSession[] = [];
const clients: CloudClient[] = [];
afterEach(async () => {
  cleanup();
  sessions.splice(0).forEach((session) => session.stop());
  await Promise.all(clients.splice(0).map((client) => client.close()));
});

const newClient = (service: RunningCloud) => {
  const client = device(service.baseUrl).client();
  clients.push(client);
  return client;
};

loadAllLanguagesFirst();

function signInScreen(service: RunningCloud, language = "en") {
  vi.spyOn(console, "error").mockImplementation(() => {});
  const client = newClient(service);
  const session = browserAccountSession(client);
  sessions.push(session);
  render(<SignInScreen session={session} language={language} />);
  return client;
}

const field = (name: string) => screen.getByLabelText(name, { exact: true });
/** The refusal a field names as its description. */
const noteOf = (element: HTMLElement) => {
  const id = element.getAttribute("aria-describedby");
  return id ? document.getElementById(id)?.textContent : undefined;
};

describe("the sign-in screen", { timeout: 30_000 }, () => {
  test("says what is wrong beside the field it concerns, with no escape hatches", async () => {
    signInScreen(withMail);
    fireEvent.click(screen.getByRole("checkbox", { name: /I agree to the/ }));
    fireEvent.change(field("Email Address"), {
      target: { value: "neo@example.test" },
    });
    fireEvent.change(field("Password"), { target: { value: "secret1" } });
    fireEvent.click(screen.getByRole("button", { name: "Get My First Pet" }));

    const name = field("Trainer Name");
    expect(noteOf(name)).toBe(en[MESSAGES.nameRequired]);
    expect(name.getAttribute("aria-invalid")).toBe("true");
    expect(document.activeElement).toBe(name);
    expect(screen.queryByText("Authentication Status")).toBeNull();
    fireEvent.change(name, { target: { value: "Neo" } });
    expect(noteOf(name)).toBeUndefined();

    fireEvent.change(field("Password"), { target: { value: "12345" } });
    fireEvent.click(screen.getByRole("button", { name: "Get My First Pet" }));
    expect(noteOf(field("Password"))).toBe(en[MESSAGES.weakPassword]);

    for (const hatch of [
      "Open in New Tab (Fixes 403 Errors)",
      "Hard Reload",
      "Open New Tab",
    ])
      expect(screen.queryByRole("button", { name: hatch })).toBeNull();
  });

  test("reads in the chosen language, refusals beside their fields too", async () => {
    signInScreen(withMail, "ja");
    screen.getByRole("heading", { name: "スウォームに参加しよう" });
    fireEvent.click(screen.getByRole("checkbox", { name: /に同意します/ }));
    fireEvent.change(field("メールアドレス"), {
      target: { value: "neo@example.test" },
    });
    fireEvent.change(field("パスワード"), { target: { value: "secret1" } });
    fireEvent.click(
      screen.getByRole("button", { name: "最初のペットをもらう" }),
    );
    expect(noteOf(field("トレーナー名"))).toBe(ja[MESSAGES.nameRequired]);
    screen.getByRole("button", { name: "パスワードを表示" });
  });

  test("asks for a reset link with the same answer for every address", async () => {
    const client = signInScreen(withMail);
    const member = uniqueEmail("reset");
    await client.auth.signUpWithEmail(member, "secret1");
    await client.auth.signOut();

    fireEvent.click(
      screen.getByRole("button", { name: "Already have a pet? Log In" }),
    );
    fireEvent.change(field("Email Address"), { target: { value: member } });
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    const panel = screen.getByRole("region", { name: "Reset your password" });
    const email = within(panel).getByLabelText("Email Address");
    expect((email as HTMLInputElement).value).toBe(member);

    fireEvent.change(email, { target: { value: "not-an-address" } });
    fireEvent.click(
      within(panel).getByRole("button", { name: "Send Reset Link" }),
    );
    await within(panel).findByText(en[MESSAGES.invalidEmail]);
    expect(noteOf(within(panel).getByLabelText("Email Address"))).toBe(
      en[MESSAGES.invalidEmail],
    );

    const answers: string[] = [];
    for (const address of [member, uniqueEmail("nobody")]) {
      const shown = screen.getByRole("region", { name: "Reset your password" });
      fireEvent.click(
        within(shown).getByRole("button", { name: "Back to Log In" }),
      );
      fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
      const again = screen.getByRole("region", { name: "Reset your password" });
      fireEvent.change(within(again).getByLabelText("Email Address"), {
        target: { value: address },
      });
      fireEvent.click(
        within(again).getByRole("button", { name: "Send Reset Link" }),
      );
      const sent = await within(again).findByRole("status");
      answers.push(sent.textContent!.replace(address, "<address>"));
    }
    const sent = fill(en[RESET_TEXTS.sent], { email: "<address>" });
    expect(answers).toEqual([sent, sent]);
  });

  test("says so when the service sends no reset mail", async () => {
    signInScreen(withoutMail);
    fireEvent.click(
      screen.getByRole("button", { name: "Already have a pet? Log In" }),
    );
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    fireEvent.change(screen.getByLabelText("Email Address"), {
      target: { value: "neo@example.test" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Send Reset Link" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      en[RESET_TEXTS.notSetUp],
    );
  });
});

describe("the reset link's page", { timeout: 30_000 }, () => {
  test.each([
    {
      name: "a link without its code",
      code: null,
      language: "en",
      text: en[RESET_TEXTS.missingCode],
      back: "Back to the Sign-In Screen",
    },
    {
      name: "a code the service does not know",
      code: "x".repeat(43),
      language: "en",
      text: en[RESET_TEXTS.usedUp],
      back: "Back to the Sign-In Screen",
    },
    {
      name: "a code the service does not know, in French,",
      code: "x".repeat(43),
      language: "fr",
      text: fr[RESET_TEXTS.usedUp],
      back: "Retour à l'écran de connexion",
    },
  ])("$name leads back to the sign-in screen", async (c) => {
    const client = newClient(withMail);
    render(
      <ResetPasswordPage
        auth={client.auth}
        code={c.code}
        signInPath="/auth"
        language={c.language}
      />,
    );
    expect((await screen.findByRole("alert")).textContent).toBe(c.text);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(
      screen.getByRole("link", { name: c.back }).getAttribute("href"),
    ).toBe("/auth?mode=login");
  });
});
