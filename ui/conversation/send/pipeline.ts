/**
 * The send pipeline: turns a prompt into a stored turn (or a Ghost-mode
 * turn), and holds the workspace state around it — composer, typing flags,
 * Ghost mode, chaos mode — with the send generation that keeps stale work
 * from landing in the wrong place.
 */
import { PERSONA_ORDER, type PersonaKey } from "../personas/personaTable.ts";
import { makeSendId } from "./ids.ts";
import { isLocationPrompt } from "./locationPrompt.ts";
import { answerMapsPermission } from "./mapsPermission.ts";
import { createNewChat } from "./newChat.ts";
import { resumeHeldSends } from "./offline/resumeHeld.ts";
import { runPersistentTurn } from "./persistentTurn.ts";
import type { PipelineDeps, ScriptedReplies } from "./pipelineDeps.ts";
import { prepareAttachment } from "./prepareTurn.ts";
import { handleRetry } from "./retry.ts";
import { createRuntime, type Runtime } from "./runtime.ts";
import { runSmartCardSend } from "./smartCardSend.ts";
import { recordStoryReply } from "./storyTurn.ts";
import { runTemporaryTurn } from "./temporaryTurn.ts";
import type { Turn } from "./turn.ts";
import type { SendPipeline } from "./types.ts";

export const CANCELLED_REPLY = "Response cancelled.";

export function createSendPipeline(deps: PipelineDeps): SendPipeline {
  const rt = createRuntime(deps);
  const { store, workspace } = deps;
  /** The conversation that was open when Ghost mode was switched on. */
  let beforeGhost: string | null = null;

  // An account change stops every running send and empties the Ghost list.
  const leaveReset = store.onAccountReset(() => {
    rt.guard.supersede();
    rt.stopStreams();
    beforeGhost = null;
    rt.update({
      typing: false,
      generating: false,
      autoTyping: false,
      temporaryMessages: [],
    });
  });
  const leaveHome = store.onGoHome(() => workspace.setActiveTab("home"));
  const leaveHeld = deps.held ? resumeHeldSends(rt, deps.held) : () => {};
  const leaveStory = rt.seams.connectStory({
    addMessage: (reply) =>
      recordStoryReply(rt, {
        reply,
        sendId: makeSendId(rt.random),
        manualChatId: null,
      }),
    setSinglePersona: (persona) =>
      workspace.changeSelection(
        persona
          ? { kind: "selectSingle", persona }
          : { kind: "setSingle", on: false },
      ),
  });

  // Chaos mode and single-persona mode follow the conversation that opens.
  let shownChat = store.getState().activeChatId;
  const leaveStore = store.subscribe(() => {
    const activeId = store.getState().activeChatId;
    if (activeId === shownChat) return;
    shownChat = activeId;
    const chat = activeId ? store.chat(activeId) : undefined;
    if (!chat) return;
    if (chat.isChaos !== rt.state().chaosMode)
      rt.update({ chaosMode: chat.isChaos });
    if (chat.isChaos)
      workspace.changeSelection({ kind: "setSingle", on: true });
  });

  async function handleSend(
    manualInput?: string,
    manualChatId?: string | null,
    forcedSingle?: boolean,
    forcedPersona?: PersonaKey,
    skipCard?: boolean,
  ): Promise<void> {
    const sendId = makeSendId(rt.random);
    rt.log("[CHECKPOINT 1] handleSend() is entered.", {
      manualInput,
      manualChatId,
      forcedSingle,
      forcedPersona,
      skipCard,
    });
    const state = rt.state();
    const prompt = manualInput ?? state.composerText ?? "";
    const attachment = state.pendingAttachment;
    const uid = rt.uid();
    const stopReason =
      prompt.trim() === "" && !attachment
        ? "empty prompt"
        : state.typing
          ? "a send is already running"
          : attachment?.processing
            ? "the attachment is still processing"
            : !uid
              ? "no account is signed in"
              : null;
    if (stopReason) {
      rt.log(`[CHECKPOINT 1] handleSend() stopped: ${stopReason}.`);
      return;
    }

    const prepared = await prepareAttachment(rt, attachment);
    const manual = manualInput !== undefined;
    rt.update({
      ...(manual ? {} : { composerText: "" }),
      pendingAttachment: null,
    });

    const selection = workspace.selection();
    const single = forcedSingle ?? selection.singleMode;
    const persona = forcedPersona ?? selection.selected;
    const location = isLocationPrompt(prompt, rt.seams.isMovieRequest);
    if (rt.uid() !== uid) return;

    let generation = rt.guard.advance();
    let script: ScriptedReplies | null = null;
    const turn = (): Turn => ({
      prompt,
      sendId,
      personas: single ? [persona] : PERSONA_ORDER,
      persona,
      media: prepared.media,
      attachment: prepared.record,
      manualInput: manual,
      manualChatId: manualChatId ?? null,
      generation,
      script,
    });

    if (location && !workspace.useGoogleMaps()) {
      await answerMapsPermission(rt, turn());
      return;
    }

    if (!skipCard) {
      const step = "Smart Card Detection";
      rt.stepStart("1", step);
      const card = rt.seams.detectSmartCard(prompt, workspace.darkTheme());
      rt.stepEnd("1", step);
      if (card) {
        await runSmartCardSend(rt, turn());
        return;
      }
    }

    generation = rt.guard.advance();
    if (!manual) rt.update({ composerText: "" });
    const lower = prompt.toLowerCase();
    if (lower.includes("sorry") || lower.includes("apologize"))
      rt.seams.apology(prompt);
    if (rt.seams.devilMode()) {
      const story = await rt.seams.storyHooks(
        prompt,
        manualChatId ?? store.getState().activeChatId,
      );
      if (story.handled) {
        if (story.reply && rt.guard.isCurrent(generation))
          recordStoryReply(rt, {
            reply: story.reply,
            prompt,
            sendId,
            manualChatId: manualChatId ?? null,
          });
        return;
      }
      script = rt.seams.devilReply(prompt, {
        stored: !rt.state().temporaryMode,
      });
    }

    rt.update({ typing: true, generating: true });
    try {
      if (rt.state().temporaryMode) await runTemporaryTurn(rt, turn());
      else await runPersistentTurn(rt, turn());
    } finally {
      if (rt.guard.isCurrent(generation))
        rt.update({ typing: false, generating: false });
    }
  }

  function cancel() {
    rt.guard.supersede();
    // The streams of the stopped send end, and so do their provider requests.
    rt.stopStreams();
    deps.held?.dropHeldHere();
    rt.update({ typing: false, generating: false });
    store.patchShownMessages((message) => message.status === "loading", {
      status: "done",
      content: CANCELLED_REPLY,
    });
  }

  function setTemporaryMode(on: boolean) {
    if (on === rt.state().temporaryMode) return;
    if (on) {
      beforeGhost = store.getState().activeChatId;
      store.closeChat();
      rt.update({
        temporaryMode: true,
        temporaryMessages: [],
        chaosMode: false,
      });
    } else {
      rt.update({ temporaryMode: false });
      if (beforeGhost) store.openChat(beforeGhost);
      beforeGhost = null;
    }
  }

  const pipeline: SendPipeline = {
    getState: () => rt.state(),
    liveReplies: rt.live,
    subscribe: (listener) => rt.subscribe(listener),
    setComposerText: (text) => rt.update({ composerText: text }),
    setPendingAttachment: (attachment) =>
      rt.update({ pendingAttachment: attachment }),
    handleSend,
    handleRetry: (messageId, persona) => handleRetry(rt, messageId, persona),
    cancel,
    createNewChat: (initialPrompt, chaos, targetPersona) =>
      createNewChat(rt, handleSend, initialPrompt, chaos, targetPersona),
    openChat(chatId) {
      store.openChat(chatId);
      beforeGhost = null;
      rt.update({ temporaryMode: false });
      if (workspace.isNarrow()) workspace.closeSidebar();
    },
    setTemporaryMode,
    leaveConversation() {
      store.closeChat();
      beforeGhost = null;
      rt.update({ temporaryMode: false });
    },
    goHome() {
      workspace.setActiveTab("home");
      store.closeChat();
      beforeGhost = null;
      rt.update({ temporaryMode: false, chaosMode: false });
    },
    openChaosTab() {
      workspace.setActiveTab("chaos");
      store.closeChat();
      beforeGhost = null;
      rt.update({ temporaryMode: false, chaosMode: false });
    },
    displayedMessages: () =>
      rt.state().temporaryMode
        ? rt.state().temporaryMessages
        : store.getState().messages,
    generation: () => rt.guard.generation(),
    dispose() {
      leaveReset();
      leaveHome();
      leaveHeld();
      leaveStory();
      leaveStore();
    },
  };
  return pipeline;
}
