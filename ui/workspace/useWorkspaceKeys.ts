import { useEffect, useRef } from "react";
import { shortcutFor } from "../foundation/startup/shortcuts.ts";
import { MESSAGE_INPUT_ID } from "../conversation/view/Composer.tsx";

export interface WorkspaceKeyActions {
  typing: boolean;
  cancel(): void;
  newChat(): void;
  /** Alt+H: close the conversation, leave Ghost mode (the tab is the frame's). */
  leaveConversation(): void;
  /** Alt+C: the chaos tab without a conversation. */
  openChaosTab(): void;
  /** Alt+D: opens or closes the daily page. */
  toggleDaily?(): void;
  /** Alt+S: publish the open conversation. */
  share(): void;
}

/**
 * The conversation's part of the window's shortcuts: Escape stops a running
 * send, Alt+N starts a new chat, Alt+S shares the open one, Alt+H and Alt+C leave the
 * conversation, Alt+D opens or closes the daily page.
 * Tabs, settings and "/" are handled by the application frame.
 */
export function useWorkspaceKeys(actions: WorkspaceKeyActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      const shortcut = shortcutFor(event, {
        isTyping: now.typing,
        inputFocused:
          document.activeElement === document.getElementById(MESSAGE_INPUT_ID),
      });
      switch (shortcut?.action) {
        case "cancelGeneration":
          now.cancel();
          break;
        case "newChat":
          event.preventDefault();
          now.newChat();
          break;
        case "home":
          now.leaveConversation();
          break;
        case "chaos":
          now.openChaosTab();
          break;
        case "toggleDaily":
          event.preventDefault();
          now.toggleDaily?.();
          break;
        case "share":
          event.preventDefault();
          now.share();
          break;
        default:
          break;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
