// The composer as a person uses it.

/**
 * Types `prompt` into the composer, sends it with Enter and waits until its
 * turn is on the page: a prompt sent while the last turn still runs waits
 * its turn in the composer first.
 */
export async function sendPrompt(page, prompt, options = {}) {
  const input = page.getByLabel("Message");
  const sent = page.locator("[data-user-message]").filter({ hasText: prompt });
  const before = await sent.count();
  await input.fill(prompt);
  await input.press("Enter");
  await sent.nth(before).waitFor(options);
}
