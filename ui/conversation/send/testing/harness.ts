/**
 * A workspace for tests: the real cloud client signed in against the real
 * service, the real store and pipeline, and persona routes the test answers
 * by hand (in any order, or never).
 */
import type { NoticeInput } from "../../../foundation/notices/notices.ts";
import {
  device,
  eventually,
  memoryStorage,
  uniqueEmail,
  type Device,
} from "../../../foundation/cloud/testing/fixtures.ts";
import {
  serverTimestamp,
  type CloudClient,
} from "../../../foundation/cloud/index.ts";
import type { PersonaKey } from "../../personas/personaTable.ts";
import {
  applySelection,
  type PersonaSelection,
} from "../../personas/selection.ts";
import type { TurnSettings } from "../../prompt/personaSettings.ts";
import type { ReplyStreamObserver } from "../../routing/replyStream.ts";
import type { HistoryTurn, Media } from "../../routing/routingTypes.ts";
import { createConversationStore } from "../../store/conversationStore.ts";
import type { ConversationStore } from "../../store/storeApi.ts";
import { createSendPipeline } from "../pipeline.ts";
import type { ConnectionGate } from "../connectionGate.ts";
import { behindConnection } from "../offline/offlineDeps.ts";
import {
  storeAccount,
  type PipelineDeps,
  type PipelineSeams,
} from "../pipelineDeps.ts";
import type { CloudForFile } from "../../../foundation/cloud/testing/cloudPerFile.ts";
import type { SendPipeline } from "../types.ts";

export interface RouteCall {
  readonly persona: PersonaKey;
  readonly prompt: string;
  readonly history: readonly HistoryTurn[];
  readonly settings: TurnSettings;
  readonly media: Media | null;
  /** Who hears the reply as it is written. */
  readonly stream: ReplyStreamObserver | undefined;
  answer(text: string): void;
  fail(error: Error): void;
}

/** Routes that wait for the test; `auto` answers every call at once. */
export function scriptedRoutes() {
  const calls: RouteCall[] = [];
  let auto: ((call: RouteCall) => string) | null = null;
  return {
    calls,
    answerAll(reply: (call: RouteCall) => string) {
      auto = reply;
      calls.forEach((call) => call.answer(reply(call)));
    },
    manual() {
      auto = null;
    },
    route(
      persona: PersonaKey,
      prompt: string,
      history: readonly HistoryTurn[],
      settings: TurnSettings,
      _search: boolean,
      _location: unknown,
      _email: string | null,
      media: Media | null,
      stream?: ReplyStreamObserver,
    ): Promise<string> {
      return new Promise((resolve, reject) => {
        const call: RouteCall = {
          persona,
          prompt,
          history,
          settings,
          media,
          stream,
          answer: resolve,
          fail: reject,
        };
        calls.push(call);
        if (auto) resolve(auto(call));
      });
    },
  };
}

export interface Workspace {
  readonly client: CloudClient;
  readonly device: Device;
  readonly uid: string;
  readonly email: string;
  readonly store: ConversationStore;
  readonly pipeline: SendPipeline;
  readonly routes: ReturnType<typeof scriptedRoutes>;
  readonly notices: NoticeInput[];
  readonly lines: string[];
  readonly selection: { current: PersonaSelection };
  readonly tabs: string[];
  readonly maps: { allowed: boolean };
  close(): Promise<void>;
}

export const PASSWORD = "correct-horse-battery";

/** A signed-up account on a fresh device with its store following the sign-in. */
export interface WorkspaceOptions {
  seams?: Partial<PipelineSeams>;
  deviceOf?: Device;
  /** The connection the personas' requests wait for (kept on the device while closed). */
  gate?: ConnectionGate;
}

/**
 * A workspaces-for-the-file opener: each opens on the file's cloud service
 * and closes after the file's last test.
 */
export const workspacesOn =
  (cloud: CloudForFile) =>
  async (options: WorkspaceOptions = {}): Promise<Workspace> =>
    cloud.keep(await openWorkspace(cloud.service.baseUrl, options));

export async function openWorkspace(
  baseUrl: string,
  options: WorkspaceOptions = {},
): Promise<Workspace> {
  const dev = options.deviceOf ?? device(baseUrl);
  const client = dev.client();
  const email = uniqueEmail("chat");
  const { user } = await client.auth.signUpWithEmail(email, PASSWORD);
  return assemble(dev, client, user.uid, email, options);
}

/**
 * The same account's workspace opened again on its device, as after a
 * reload: a new client, store and pipeline over the device's storage.
 */
export const reopenedOn =
  (cloud: CloudForFile) =>
  async (
    before: Workspace,
    options: Omit<WorkspaceOptions, "deviceOf"> = {},
  ): Promise<Workspace> => {
    const client = before.device.client();
    if (client.currentUser()?.uid !== before.uid)
      throw new Error("the device kept no session for the account");
    return cloud.keep(
      await assemble(before.device, client, before.uid, before.email, options),
    );
  };

async function assemble(
  dev: Device,
  client: CloudClient,
  uid: string,
  email: string,
  options: WorkspaceOptions,
): Promise<Workspace> {
  const notices: NoticeInput[] = [];
  const lines: string[] = [];
  const storage = dev.storage ?? memoryStorage();
  const store = createConversationStore({
    db: client.db,
    notify: (notice) => notices.push(notice),
    reportFirestoreError: (error, operation, path) => {
      lines.push(`report ${operation} ${path}: ${String(error)}`);
      throw error;
    },
    storage,
    log: (line) => lines.push(line),
  });
  const stopFollowing = client.auth.onUserChanged((now) =>
    store.setAccount(
      now
        ? { uid: now.uid, isAnonymous: now.isAnonymous, email: now.email }
        : null,
    ),
  );
  const routes = scriptedRoutes();
  const selection = {
    current: { selected: "flash", singleMode: false } as PersonaSelection,
  };
  const tabs: string[] = [];
  const maps = { allowed: true };
  const deps: PipelineDeps = {
    store,
    db: client.db,
    account: () => storeAccount(store),
    route: routes.route,
    workspace: {
      selection: () => selection.current,
      changeSelection: (change) => {
        selection.current = applySelection(selection.current, change);
      },
      personaSettings: () => ({}),
      useGoogleMaps: () => maps.allowed,
      userLocation: () => null,
      setActiveTab: (tab) => tabs.push(tab),
      closeSidebar: () => undefined,
      isNarrow: () => false,
      darkTheme: () => false,
    },
    ...(options.seams ? { seams: options.seams } : {}),
    notify: (notice) => notices.push(notice),
    log: (line) => lines.push(line),
    sleep: async () => undefined,
  };
  const pipeline = createSendPipeline(
    options.gate ? behindConnection(deps, options.gate, storage) : deps,
  );
  await eventually(
    () => store.getState().account?.uid === uid,
    "the store follows the sign-in",
  );
  return {
    client,
    device: dev,
    uid,
    email,
    store,
    pipeline,
    routes,
    notices,
    lines,
    selection,
    tabs,
    maps,
    async close() {
      pipeline.dispose();
      store.dispose();
      stopFollowing();
      await client.close();
    },
  };
}

/** The stored messages of a conversation, oldest first, read from the service. */
export async function storedMessages(client: CloudClient, chatId: string) {
  const snapshot = await client.db.getDocs(
    {
      collection: `chats/${chatId}/messages`,
      orderBy: { field: "timestamp", direction: "asc" },
    },
    "server",
  );
  return snapshot.docs.map((doc): Record<string, unknown> => ({
    id: doc.id,
    ...doc.data(),
  }));
}

export { eventually };

/** A conversation of `w`'s account written straight to the database; its id. */
export async function writeChatRecord(
  w: Pick<Workspace, "client" | "uid">,
  title: string,
): Promise<string> {
  const path = await w.client.db.addDoc("chats", {
    userId: w.uid,
    isChaos: false,
    title,
    createdAt: serverTimestamp(),
    updatedAt: serverTimestamp(),
  });
  return path.slice(path.lastIndexOf("/") + 1);
}
