import {
  createContext,
  memo,
  useContext,
  useEffect,
  useState,
  type ReactNode,
} from "react";
import type { LiveReplies } from "../send/liveReplies.ts";
import { MarkdownText } from "./MarkdownText.tsx";

const LiveRepliesContext = createContext<LiveReplies | null>(null);

/** Lets the reply cards below show the replies still being written. */
export const LiveRepliesProvider = LiveRepliesContext.Provider;

/**
 * What has arrived of a reply still being written. The first piece shows at
 * once; however fast the next ones come, the card redraws at most once per
 * animation frame.
 */
export function useLiveReply(messageId: string): string {
  const live = useContext(LiveRepliesContext);
  const [text, setText] = useState(() => live?.text(messageId) ?? "");
  useEffect(() => {
    if (!live) return;
    let frame = 0;
    let drawn = "";
    const draw = () => {
      frame = 0;
      drawn = live.text(messageId);
      setText(drawn);
    };
    const unsubscribe = live.subscribe(messageId, () => {
      if (drawn === "") draw();
      else if (frame === 0) frame = requestAnimationFrame(draw);
    });
    draw();
    return () => {
      unsubscribe();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [live, messageId]);
  return text;
}

/**
 * Splits a reply being written into its finished blocks and the open one
 * at its end: a blank line outside a code fence ends a block, and a block
 * once ended never changes, so it is rendered once.
 */
export function splitBlocks(text: string): {
  done: string[];
  open: string;
} {
  const done: string[] = [];
  let start = 0;
  let fenced = false;
  let at = 0;
  while (at < text.length) {
    const end = text.indexOf("\n", at);
    if (end < 0) break;
    const line = text.slice(at, end);
    if (/^ {0,3}(```|~~~)/.test(line)) fenced = !fenced;
    else if (!fenced && line.trim() === "") {
      if (at > start) done.push(text.slice(start, at - 1));
      start = end + 1;
    }
    at = end + 1;
  }
  return { done, open: text.slice(start) };
}

// A finished block: its Markdown rendered and sanitised once.
const DoneBlock = memo(function DoneBlock(props: { text: string }) {
  return <MarkdownText text={props.text} />;
});

/**
 * A loading reply: its text as Markdown as it is written (sanitised like
 * every reply), or `waiting` until the first piece arrives. Only the block
 * being written is rendered again as pieces come.
 */
export function LiveReply(props: { messageId: string; waiting: ReactNode }) {
  const text = useLiveReply(props.messageId);
  if (text === "") return <>{props.waiting}</>;
  const { done, open } = splitBlocks(text);
  return (
    <div data-streaming="true">
      {done.map((block, i) => (
        <DoneBlock key={i} text={block} />
      ))}
      {open.trim() === "" ? null : <MarkdownText text={open} />}
    </div>
  );
}
