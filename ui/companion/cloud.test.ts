// Companion and badge writes against the real glimmet-cloud: a write for a
// companion deleted meanwhile does not bring it back, and an award is not
// lost to a snapshot that another device causes right after it.
import { describe, expect, test, vi } from "vitest";
import { browserAccountSession } from "../account/testing/browserSession.ts";
import { cloudPerFile } from "../foundation/cloud/testing/cloudPerFile.ts";
import {
  device,
  eventually,
  uniqueEmail,
} from "../foundation/cloud/testing/fixtures.ts";
import { badgeAccount } from "./badges/badgeAccount.ts";
import { BadgeSession } from "./badges/badgeSession.ts";
import { cloudPetWrite } from "./petWriter.ts";

const cloud = cloudPerFile();

const client = () => cloud.keep(device(cloud.service.baseUrl).client());

describe("against the cloud", { timeout: 30_000 }, () => {
  test("a love write for a companion deleted meanwhile leaves no partial document", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const phone = client();
    const { user } = await phone.auth.signInAnonymously();
    const path = await phone.db.addDoc(`users/${user.uid}/pets`, {
      name: "Sparky",
      type: "cat",
    });
    const id = path.split("/").at(-1)!;
    await phone.db.deleteDoc(path);
    cloudPetWrite(phone.db, () => user.uid)(id, { loveLevel: 3 });
    await phone.db.waitForPendingWrites();
    expect((await phone.db.getDoc(path, "server")).exists()).toBe(false);
    expect(console.error).toHaveBeenCalledWith(
      "Error updating pet doc:",
      expect.objectContaining({ code: "not-found" }),
    );
  });

  test("an award survives a snapshot another device causes at once", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const laptop = client();
    const session = browserAccountSession(laptop);
    const notices: string[] = [];
    const badges = new BadgeSession({
      account: badgeAccount(session.store),
      db: laptop.db,
      notify: (n) => void notices.push(n.text),
    });
    try {
      const email = uniqueEmail("badger");
      session.actions.setTermsAccepted(true);
      await session.actions.signInWithEmail(email, "secret1", "Ada");
      const { store } = session;
      await eventually(
        () => store.get().fields.badges.includes("welcome"),
        "welcome earned",
      );
      const uid = store.get().user!.uid;

      const phone = client();
      await phone.auth.signInWithEmail(email, "secret1");
      // The stored list holds Welcome: a snapshot now would carry it alone.
      const storedBadges = async () =>
        (await phone.db.getDoc(`users/${uid}`, "server")).get("badges");
      for (let i = 0; i < 50 && !(await storedBadges()); i++)
        await new Promise((resolve) => setTimeout(resolve, 100));
      expect(await storedBadges()).toEqual(["welcome"]);
      badges.awardBadge("beta_tester");
      await phone.db.updateDoc(`users/${uid}`, { displayName: "Ada L." });
      await eventually(
        () => store.get().accountRecord?.displayName === "Ada L.",
        "the other device's change arrived",
      );
      expect(store.get().fields.badges).toEqual(["welcome", "beta_tester"]);
      await laptop.db.waitForPendingWrites();
      expect(await storedBadges()).toEqual(["welcome", "beta_tester"]);
      expect(notices).toEqual([
        "Badge Achieved: Welcome",
        "Badge Achieved: Beta Tester",
      ]);
    } finally {
      badges.dispose();
      session.stop();
    }
  });
});
