// The sign-in screen as a person sees it: its headings, status line, terms
// box and the sign-up form, and the workspace it leads to.
export const heading = (page, name) =>
  page.getByRole("heading", { level: 1, name });
export const authStatus = (page) =>
  page.getByRole("alert").filter({ hasText: "Authentication Status" });
export const terms = (page) =>
  page.getByRole("checkbox", { name: /I agree to the/ });
export const workspace = (page) =>
  page.getByRole("navigation", { name: "Workspace" });

/** Fills the sign-up form and sends it (the terms already accepted). */
export async function fillSignUp(page, { name, email, password }) {
  await page.getByLabel("Trainer Name").fill(name);
  await page.getByLabel("Email Address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Get My First Pet" }).click();
}

export const ageDialog = (page) =>
  page.getByRole("dialog", { name: "Welcome to Glimmet Den" });

/**
 * A new member states a date of birth once before the workspace opens to
 * them: fills it in and waits until the dialog has gone.
 */
export async function passAgeGate(page, dob = "1990-05-17") {
  const dialog = ageDialog(page);
  await dialog.waitFor();
  await dialog.getByLabel(/Date of Birth/).fill(dob);
  await dialog
    .getByRole("button", { name: "Verify & Enter Glimmet Den" })
    .click();
  await dialog.waitFor({ state: "detached" });
}

/**
 * Signs a new member up through the form at `url`/app and waits until the
 * sign-up has finished: the age gate is passed (with `member.dob` when
 * given), and the home screen greets them by name (the name is
 * written after the workspace opens, and the sign-up then goes to Home, so a
 * tab chosen before that would be left again).
 */
export async function signUpThroughForm(page, url, member) {
  await page.goto(`${url}/app`);
  await heading(page, "Join the Swarm").waitFor();
  await terms(page).check();
  await fillSignUp(page, member);
  await workspace(page).waitFor();
  await passAgeGate(page, member.dob);
  const firstName = member.name.trim().split(" ")[0];
  await page
    .getByRole("heading", { name: new RegExp(`^Welcome ${firstName}\\b`) })
    .waitFor();
}

/**
 * Signs out with the settings' "Sign Out Swarm" and opens the login form of
 * the sign-in screen that follows.
 */
export async function signOutToLogin(page) {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("button", { name: "Sign Out Swarm" }).click();
  await heading(page, "Join the Swarm").waitFor();
  await page
    .getByRole("button", { name: "Already have a pet? Log In" })
    .click();
  await heading(page, "Access the Box").waitFor();
}

/** Waits a moment where no event tells that nothing more will happen. */
export const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
