/** The workspace's "Share Box" action over the page's cloud client and notices. */
import { useMemo, useRef } from "react";
import { cloud } from "../foundation/cloud/index.ts";
import { notices } from "../foundation/notices/notices.ts";
import { hostedApiOrigin, platform } from "../foundation/platform/runtime.ts";
import { createShareHandler, type OpenConversation } from "./handleShare.ts";
import { browserBoxTargets, linkBase } from "./shareTargets.ts";

export interface ShareBoxInputs {
  readonly user: { uid: string; isAnonymous: boolean } | null;
  readonly administrator: boolean;
  readonly cloudOnline: boolean;
  readonly conversation: () => OpenConversation;
  readonly closeChat: () => void;
}

export function useShareBox(inputs: ShareBoxInputs): () => void {
  const latest = useRef(inputs);
  latest.current = inputs;
  return useMemo(() => {
    const handleShare = createShareHandler({
      db: cloud().db,
      user: () => latest.current.user,
      administrator: () => latest.current.administrator,
      online: () => latest.current.cloudOnline && navigator.onLine,
      conversation: () => latest.current.conversation(),
      closeChat: () => latest.current.closeChat(),
      linkBase: () =>
        linkBase(platform, hostedApiOrigin, window.location.origin),
      targets: () => browserBoxTargets(),
      notify: (notice) => void notices.show(notice),
      dismiss: (id) => notices.dismiss(id),
      newId: () => crypto.randomUUID(),
    });
    return () => void handleShare();
  }, []);
}
