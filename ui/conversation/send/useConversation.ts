/**
 * The workspace's one hook over the conversation store and the send
 * pipeline: the state to draw and the operations to call. Call it once, in
 * the workspace, and pass what the view needs down.
 */
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { WorkspaceTab } from "../../foundation/storage/localKeys.ts";
import type {
  PersonaSelection,
  SelectionChange,
} from "../personas/selection.ts";
import type {
  PersonaSettingsMap,
  UserLocation,
} from "../prompt/personaSettings.ts";
import { conversationStore } from "../store/sharedStore.ts";
import type { ConversationStore } from "../store/storeApi.ts";
import type { ConversationStoreState, MessageRecord } from "../store/types.ts";
import { safeStorage } from "../../foundation/storage/safeStorage.ts";
import { createConnectionGate } from "./connectionGate.ts";
import { behindConnection } from "./offline/offlineDeps.ts";
import { defaultPipelineDeps } from "./defaultDeps.ts";
import type { PipelineSeams } from "./pipelineDeps.ts";
import { createSendPipeline } from "./pipeline.ts";
import type { SendPipeline, SendState } from "./types.ts";

export interface UseConversationOptions {
  readonly selection: PersonaSelection;
  readonly changeSelection: (change: SelectionChange) => void;
  readonly personaSettings: PersonaSettingsMap;
  /** The "Use Google Maps data" preference. */
  readonly useGoogleMaps: boolean;
  readonly userLocation: UserLocation | null;
  readonly setActiveTab: (tab: WorkspaceTab) => void;
  readonly closeSidebar: () => void;
  readonly darkTheme?: boolean;
  /** The service is reachable; while it is not, the personas' requests wait. */
  readonly online?: boolean;
  /** Features that plug into the pipeline (tool cards, attachments, devil mode, ...). */
  readonly seams?: Partial<PipelineSeams>;
  /** Tests and previews pass their own store; the window's shared one otherwise. */
  readonly store?: ConversationStore;
}

export interface ConversationView {
  /** Conversation list, open conversation, quota flag, rename and selection state. */
  readonly store: ConversationStoreState;
  /** Composer, typing flags, Ghost mode, chaos mode. */
  readonly send: SendState;
  /** What the conversation area draws: the Ghost list in Ghost mode, else the open conversation. */
  readonly messages: readonly MessageRecord[];
  /** Store operations: open, rename, delete, selection. */
  readonly conversations: ConversationStore;
  /** Send operations: handleSend, handleRetry, cancel, createNewChat, Ghost mode. */
  readonly pipeline: SendPipeline;
}

export function useConversation(
  options: UseConversationOptions,
): ConversationView {
  const latest = useRef(options);
  latest.current = options;
  const [conversations] = useState(() => options.store ?? conversationStore());
  const [gate] = useState(() => createConnectionGate(options.online ?? true));
  useEffect(() => gate.set(options.online ?? true), [gate, options.online]);
  const [pipeline] = useState(() => {
    const deps = defaultPipelineDeps(
      conversations,
      {
        selection: () => latest.current.selection,
        changeSelection: (change) => latest.current.changeSelection(change),
        personaSettings: () => latest.current.personaSettings,
        useGoogleMaps: () => latest.current.useGoogleMaps,
        userLocation: () => latest.current.userLocation,
        setActiveTab: (tab) => latest.current.setActiveTab(tab),
        closeSidebar: () => latest.current.closeSidebar(),
        isNarrow: () => (globalThis.innerWidth ?? 1024) < 768,
        darkTheme: () => latest.current.darkTheme ?? false,
      },
      options.seams,
    );
    return createSendPipeline(behindConnection(deps, gate, safeStorage));
  });
  useEffect(() => () => pipeline.dispose(), [pipeline]);

  const store = useSyncExternalStore(
    conversations.subscribe,
    conversations.getState,
  );
  const send = useSyncExternalStore(pipeline.subscribe, pipeline.getState);
  const messages = send.temporaryMode ? send.temporaryMessages : store.messages;
  return { store, send, messages, conversations, pipeline };
}
