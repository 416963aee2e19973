/**
 * `createNewChat`: a new conversation, optionally aimed at one persona or
 * made a chaos conversation, and optionally typed and sent at once.
 */
import type { PersonaKey } from "../personas/personaTable.ts";
import type { Runtime } from "./runtime.ts";
import { reported } from "./runtime.ts";

export const TYPING_STEP_MS = 30;
export const SEND_PAUSE_MS = 500;

export type SendCall = (
  manualInput?: string,
  manualChatId?: string | null,
  forcedSingle?: boolean,
  forcedPersona?: PersonaKey,
) => Promise<void>;

export async function createNewChat(
  rt: Runtime,
  send: SendCall,
  initialPrompt?: string,
  chaos = false,
  targetPersona?: PersonaKey,
): Promise<void> {
  const uid = rt.uid();
  if (!uid) return;
  const { store, workspace } = rt.deps;
  try {
    const chatId = store.createChat({
      ...(initialPrompt ? { initialPrompt } : {}),
      isChaos: chaos,
    });
    if (!chatId) return;

    const single = chaos || targetPersona !== undefined;
    const persona = targetPersona ?? (chaos ? "random" : undefined);
    rt.update({ chaosMode: chaos });
    if (persona) workspace.changeSelection({ kind: "selectSingle", persona });
    else workspace.changeSelection({ kind: "setSingle", on: single });
    workspace.setActiveTab("chat");
    if (!initialPrompt) rt.seams.storyStart();
    if (workspace.isNarrow()) workspace.closeSidebar();
    if (!initialPrompt) return;

    const sameAccount = () => rt.uid() === uid;
    rt.update({ autoTyping: true });
    for (let length = 1; length <= initialPrompt.length; length++) {
      if (!sameAccount()) break;
      rt.update({ composerText: initialPrompt.slice(0, length) });
      await rt.sleep(TYPING_STEP_MS);
    }
    rt.update({ autoTyping: false });
    if (!sameAccount()) return;
    await rt.sleep(SEND_PAUSE_MS);
    if (!sameAccount()) return;
    await send(
      initialPrompt,
      chatId,
      single,
      persona ?? workspace.selection().selected,
    );
  } catch (error) {
    rt.error("Error creating new chat:", error);
    reported(() => rt.report(error, "create", "chats"));
  }
}
