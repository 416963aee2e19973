/**
 * Sign-in and the account record. Features read the account through
 * `pageAccount().store` (or `useAccountState`); they join the per-account
 * reset through `accountReset.ts` and key their asynchronous work on
 * `userKey.ts`.
 */
export { resetAccountState } from "./accountReset.ts";
export type { AccountSession } from "./accountSession.ts";
export {
  changeAccountFields,
  type AccountState,
  type AccountStore,
} from "./accountState.ts";
export { AccountIdentityPanel } from "./AccountIdentityPanel.tsx";
export { GuestLeaveButton } from "./GuestLeaveButton.tsx";
export { pageAccount } from "./pageAccount.ts";
export { SignInScreen } from "./SignInScreen.tsx";
export { registerSyncedField } from "./syncedFields.ts";
export { useAccountState, useCloudOnline } from "./useAccount.ts";
export { probeCloudConnection } from "./cloudReachability.ts";
