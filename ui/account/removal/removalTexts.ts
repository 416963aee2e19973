/**
 * The removal's own texts (its steps, refusals and outcomes, kept in English
 * where they are made and logged) as keys of the text tables, so the screens
 * show them in the page's language. A message from elsewhere, such as the
 * service's own error, is shown as it came.
 */
import { translate, type TextKey } from "../../foundation/i18n/translate.ts";
import {
  ACCOUNT_DELETED,
  AUTH_DELETE_FAILED,
  EVERYTHING_ERASED,
  EVERYTHING_FAILED,
  OFFLINE,
  QUEUE_STUCK,
  SECURITY_TIMEOUT,
  type DeletionStep,
} from "./accountRemoval.ts";

const STEP_KEYS: Readonly<Record<DeletionStep, TextKey>> = {
  "Preparing...": "removal_step_preparing",
  "Deleting cloud data...": "removal_step_cloud",
  "Deleting account...": "removal_step_account",
  "Signing out...": "removal_step_signing_out",
  "Completed.": "removal_step_completed",
};

const MESSAGE_KEYS: ReadonlyMap<string, TextKey> = new Map<string, TextKey>([
  [SECURITY_TIMEOUT, "removal_security_timeout"],
  [OFFLINE, "removal_offline"],
  [QUEUE_STUCK, "removal_queue_stuck"],
  [AUTH_DELETE_FAILED, "removal_auth_failed"],
  [EVERYTHING_ERASED, "removal_everything_erased"],
  [EVERYTHING_FAILED, "removal_everything_failed"],
  [ACCOUNT_DELETED, "removal_account_deleted"],
]);

export const stepText = (step: DeletionStep, language: string): string =>
  translate(STEP_KEYS[step], language);

/** `message` in `language` when it is one of the removal's own. */
export function removalText(message: string, language: string): string {
  const key = MESSAGE_KEYS.get(message);
  return key ? translate(key, language) : message;
}
