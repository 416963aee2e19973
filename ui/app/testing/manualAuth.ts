import { act } from "@testing-library/react";
import type {
  AuthStatus,
  AuthUser,
} from "../../foundation/startup/authStatus.ts";

/** An account state a test drives by hand. */
export class ManualAuth implements AuthStatus {
  private listener: ((user: AuthUser | null) => void) | undefined;
  signOuts = 0;
  onUserChanged(listener: (user: AuthUser | null) => void) {
    this.listener = listener;
    return () => (this.listener = undefined);
  }
  emit(user: AuthUser | null) {
    act(() => this.listener?.(user));
  }
  async signOut() {
    this.signOuts += 1;
  }
}
