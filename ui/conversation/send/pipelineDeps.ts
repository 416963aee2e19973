/**
 * What the send pipeline reads from the rest of the workspace and the seams
 * later features plug into. Each getter is read when it is needed, so the
 * pipeline always sees the workspace as it is at that moment.
 */
import type { CloudDatabase } from "../../foundation/cloud/index.ts";
import type { NoticeInput } from "../../foundation/notices/notices.ts";
import type { WorkspaceTab } from "../../foundation/storage/localKeys.ts";
import type { PersonaKey } from "../personas/personaTable.ts";
import type {
  PersonaSelection,
  SelectionChange,
} from "../personas/selection.ts";
import type {
  PersonaSettingsMap,
  TurnSettings,
  UserLocation,
} from "../prompt/personaSettings.ts";
import type { ReplyStreamObserver } from "../routing/replyStream.ts";
import type { HistoryTurn, Media } from "../routing/routingTypes.ts";
import type { ConversationStore } from "../store/storeApi.ts";
import type { AttachmentRecord, MessageRecord } from "../store/types.ts";
import type { HeldSends } from "./offline/heldSends.ts";
import type { PendingAttachment } from "./types.ts";

/** Asks one persona; resolves with the text to store. `generatePersonaResponse` bound to its API access. */
export type PersonaRoute = (
  persona: PersonaKey,
  prompt: string,
  history: readonly HistoryTurn[],
  settings: TurnSettings,
  searchEnabled: boolean,
  userLocation: UserLocation | null,
  email: string | null,
  media: Media | null,
  stream?: ReplyStreamObserver,
) => Promise<string>;

/** The workspace state the pipeline reads and the few things it changes outside itself. */
export interface WorkspaceAccess {
  selection(): PersonaSelection;
  changeSelection(change: SelectionChange): void;
  personaSettings(): PersonaSettingsMap;
  /** The "Use Google Maps data" preference. */
  useGoogleMaps(): boolean;
  userLocation(): UserLocation | null;
  setActiveTab(tab: WorkspaceTab): void;
  closeSidebar(): void;
  /** Window narrower than 768 pixels. */
  isNarrow(): boolean;
  darkTheme(): boolean;
}

/** A tool card chosen for a prompt (the card detector's answer). */
export interface SmartCardMatch {
  readonly type: string;
}

/** The devil-mode story's answer to a prompt, when it answers without asking a model. */
export interface StoryHookResult {
  /** True when the story handled the turn and the send stops. */
  readonly handled: boolean;
  /**
   * A handled turn the story answers in the conversation: the prompt and
   * this finished reply join the open conversation (or the Ghost list).
   */
  readonly reply?: StoryMessage;
}

/** A finished reply the story writes itself. */
export interface StoryMessage {
  readonly persona: PersonaKey;
  readonly content: string;
}

/** The turn a scripted reply is asked for. */
export interface StoryTurn {
  /** A stored turn (false in Ghost mode). */
  readonly stored: boolean;
}

/**
 * The story's replies for one turn: a persona's scripted text ("" means an
 * empty reply and no model asked), or null to ask the persona's model.
 */
export type ScriptedReplies = (persona: PersonaKey) => string | null;

/** What the pipeline lets the devil-mode story do outside a send. */
export interface StoryChannel {
  /** Adds a finished reply to the open conversation (or the Ghost list). */
  addMessage(message: StoryMessage): void;
  /** Single-persona mode on with `persona`, or off (null). */
  setSinglePersona(persona: PersonaKey | null): void;
}

/**
 * Seams that do nothing until their features plug in: tool cards, attachment
 * processing, votes, the devil-mode story, the companions.
 */
export interface PipelineSeams {
  /** Tool-card detection on a prompt; null when no card answers it. */
  detectSmartCard(prompt: string, darkTheme: boolean): SmartCardMatch | null;
  /** Whether a short prompt reads as a film request (location prompts exclude those). */
  isMovieRequest(prompt: string): boolean;
  /** Reads the attachment's transcript or document text when it has none yet. */
  processAttachment(
    attachment: PendingAttachment,
  ): Promise<{ transcript?: string; extractedText?: string }>;
  /** Reads a file as base64 with its mime type. */
  readFileBase64(
    file: Blob,
  ): Promise<{ base64: string; mimeType: string; dataUrl: string }>;
  /**
   * The attachment record as stored with the user message (the message
   * document has a size limit); the personas still get the whole file.
   */
  storedAttachment(
    record: AttachmentRecord,
    file: Blob | undefined,
  ): Promise<AttachmentRecord>;
  /** Devil mode is on (the story's own state). */
  devilMode(): boolean;
  /**
   * The devil-mode story's replies for a turn, asked once per turn (its
   * effects run once, whichever personas answer); null when every persona
   * asks its model.
   */
  devilReply(prompt: string, turn: StoryTurn): ScriptedReplies | null;
  /** Story hooks before the personas are asked. */
  storyHooks(prompt: string, chatId: string | null): Promise<StoryHookResult>;
  /** createNewChat with devil mode on at story step 0 and no prompt. */
  storyStart(): void;
  /** The pipeline hands the story its channel; the result takes it back. */
  connectStory(channel: StoryChannel): () => void;
  /** The companions' apology when a prompt says sorry. */
  apology(prompt: string): void;
  /** The companion revolt blocks the New Chat button and the menu event. */
  revoltActive(): boolean;
  /** A reply card finished (vote bookkeeping may follow). */
  replyStored(message: MessageRecord): void;
}

/** The signed-in account as the pipeline sees it. */
export interface PipelineAccount {
  uid: string;
  isAnonymous: boolean;
  email: string | null;
}

/** The account the conversation store works for, as the pipeline sees it. */
export function storeAccount(store: ConversationStore): PipelineAccount | null {
  const account = store.getState().account;
  return account
    ? {
        uid: account.uid,
        isAnonymous: account.isAnonymous,
        email: account.email ?? null,
      }
    : null;
}

export interface PipelineDeps {
  readonly store: ConversationStore;
  readonly db: CloudDatabase;
  /** The signed-in account as the pipeline sees it right now. */
  readonly account: () => PipelineAccount | null;
  readonly route: PersonaRoute;
  /** Turns sent offline, kept on the device until their requests go out. */
  readonly held?: HeldSends;
  readonly workspace: WorkspaceAccess;
  readonly seams?: Partial<PipelineSeams>;
  readonly notify?: (notice: NoticeInput) => void;
  /** "[Firestore]"-style failures; shows the connectivity toast and throws. */
  readonly reportFirestoreError?: (
    error: unknown,
    operation: string,
    path: string,
  ) => never;
  /** The in-memory system log. */
  readonly systemLog?: (
    level: "info" | "warn" | "err",
    text: string,
    sensitive: boolean,
  ) => void;
  readonly log?: (line: string, ...details: unknown[]) => void;
  readonly now?: () => number;
  readonly random?: () => number;
  readonly sleep?: (ms: number) => Promise<void>;
}
