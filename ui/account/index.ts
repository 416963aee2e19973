/**
 * Sign-in and the account record. Features join the per-account reset with
 * `registerAccountReset`, read the account through `pageAccount().store`
 * (or `useAccountState`), and key their asynchronous work on `userKeyOf`.
 */
export { registerAccountReset, resetAccountState } from "./accountReset.ts";
export type { AccountRecord } from "./accountRecord.ts";
export type { AccountSession } from "./accountSession.ts";
export {
  changeAccountFields,
  changeSyncedField,
  type AccountState,
  type AccountStore,
} from "./accountState.ts";
export { isAdministrator } from "./administrator.ts";
export { AccountIdentityPanel } from "./AccountIdentityPanel.tsx";
export { GuestLeaveButton } from "./GuestLeaveButton.tsx";
export { pageAccount } from "./pageAccount.ts";
export { SignInScreen } from "./SignInScreen.tsx";
export {
  registerSyncedField,
  syncedValue,
  type SyncedField,
  type SyncedFields,
} from "./syncedFields.ts";
export { useAccountState, useCloudOnline } from "./useAccount.ts";
export { userKeyOf, type UserKey } from "./userKey.ts";
export { probeCloudConnection } from "./cloudReachability.ts";
