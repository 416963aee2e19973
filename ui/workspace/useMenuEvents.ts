import { useEffect, useRef } from "react";
import { desktopBridge } from "../foundation/platform/platform.ts";
import { subscribeMenuEvents, type MenuActions } from "./menuEvents.ts";

/** The desktop menu's New Chat, About and Support, while the workspace is mounted. */
export function useMenuEvents(actions: MenuActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const bridge = desktopBridge();
    if (!bridge) return;
    return subscribeMenuEvents(bridge, () => latest.current);
  }, []);
}
