/** A Ghost-mode turn: kept in the window's temporary list only, never stored. */
import { turnStreamsFor } from "../routing/turnStreams.ts";
import type { MessageRecord } from "../store/types.ts";
import {
  askPersona,
  brokenReplyInfo,
  noteBridgeRouting,
} from "./askPersona.ts";
import { temporaryHistory } from "./history.ts";
import { placeholderId, userMessageId } from "./ids.ts";
import type { Runtime } from "./runtime.ts";
import type { Turn } from "./turn.ts";

export async function runTemporaryTurn(rt: Runtime, turn: Turn): Promise<void> {
  const description = "Detective mode Promise.all personas";
  rt.stepStart("11", description);
  const ms = rt.now();
  const at = new Date(ms);
  const user: MessageRecord = {
    id: userMessageId(ms, rt.random),
    role: "user",
    content: turn.prompt,
    timestamp: at,
    requestId: turn.sendId,
    ...(turn.attachment ? { attachment: turn.attachment } : {}),
  };
  const placeholders = turn.personas.map((persona): MessageRecord => ({
    id: placeholderId(persona, ms, rt.random),
    role: "ai",
    persona,
    content: "",
    timestamp: at,
    status: "loading",
    requestId: turn.sendId,
  }));
  const before = rt.state().temporaryMessages;
  rt.update({ temporaryMessages: [...before, user, ...placeholders] });
  const history = temporaryHistory(before, user);

  const streams = turnStreamsFor(placeholders.length);
  try {
    await Promise.all(
      placeholders.map(async (placeholder) => {
        const persona = placeholder.persona!;
        const current = () => rt.guard.isCurrent(turn.generation);
        const answer = await askPersona(rt, {
          messageId: placeholder.id,
          current,
          persona,
          prompt: turn.prompt,
          history,
          sendId: turn.sendId,
          media: turn.media,
          script: turn.script,
          streams,
        });
        const reply = answer.text;
        if (!current()) return;
        noteBridgeRouting(rt, persona, reply);
        rt.update((now) => ({
          temporaryMessages: now.temporaryMessages.map((message) =>
            message.id === placeholder.id
              ? {
                  ...message,
                  content: reply,
                  status: "done",
                  ...(answer.broken !== null
                    ? { errorInfo: brokenReplyInfo(answer.broken) }
                    : {}),
                }
              : message,
          ),
        }));
        rt.live.clear(placeholder.id);
      }),
    );
    rt.stepEnd("11", description);
  } catch (error) {
    rt.stepFailed("11", description, error);
    rt.error("Detective Mode Error:", error);
  }
}
