import {
  createAccountStore,
  initialAccountState,
} from "../../account/accountState.ts";
import type { CloudUser } from "../../foundation/cloud/index.ts";
import { memoryPets } from "./memoryPets.ts";

/**
 * A signed-in member whose account record has loaded, and an in-memory
 * document store that holds their account document.
 */
export function memberWithPets(uid: string) {
  const store = createAccountStore({
    ...initialAccountState(false),
    user: { uid, isAnonymous: false } as CloudUser,
    userKey: `${uid}:full`,
    profileLoaded: true,
  });
  const pets = memoryPets();
  pets.docs.set(`users/${uid}`, {});
  return { store, pets };
}
