/**
 * How the displayed message list is drawn: every user message is a group of
 * its own; consecutive AI messages are the replies of one turn.
 */
import { PERSONA_ORDER, type PersonaKey } from "../personas/personaTable.ts";
import type { ShownMessage } from "./viewTypes.ts";

export type MessageGroup<M extends ShownMessage = ShownMessage> =
  | { readonly kind: "user"; readonly key: string; readonly message: M }
  | {
      readonly kind: "ai";
      readonly key: string;
      readonly messages: readonly M[];
      /** The prompt these replies answer ("" when the list holds none). */
      readonly prompt: string;
    };

const isUser = (message: ShownMessage) => message.role === "user";

export function groupMessages<M extends ShownMessage>(
  list: readonly M[],
): MessageGroup<M>[] {
  const groups: MessageGroup<M>[] = [];
  let index = 0;
  while (index < list.length) {
    const first = list[index]!;
    if (isUser(first)) {
      groups.push({ kind: "user", key: first.id, message: first });
      index += 1;
      continue;
    }
    const start = index;
    while (index < list.length && !isUser(list[index]!)) index += 1;
    const previous = groups.at(-1);
    groups.push({
      kind: "ai",
      // Keyed by its prompt: replies re-sort as they are confirmed, and a
      // key taken from them would redraw (and re-animate) the whole turn.
      key: previous ? `replies-${previous.key}` : "replies-leading",
      messages: list.slice(start, index),
      prompt: promptBefore(list, start, previous),
    });
  }
  return groups;
}

/**
 * The nearest user message before the group; else the previous group when it
 * is a user message; else the last user message of the whole list.
 */
function promptBefore(
  list: readonly ShownMessage[],
  start: number,
  previous: MessageGroup | undefined,
): string {
  for (let i = start - 1; i >= 0; i -= 1) {
    if (isUser(list[i]!)) return list[i]!.content;
  }
  if (previous?.kind === "user") return previous.message.content;
  for (let i = list.length - 1; i >= 0; i -= 1) {
    if (isUser(list[i]!)) return list[i]!.content;
  }
  return "";
}

const sameGroup = (a: MessageGroup, b: MessageGroup): boolean => {
  if (a.kind === "user" || b.kind === "user")
    return a.kind === "user" && b.kind === "user" && a.message === b.message;
  return (
    a.prompt === b.prompt &&
    a.messages.length === b.messages.length &&
    a.messages.every((message, i) => message === b.messages[i])
  );
};

/**
 * The groups of `next`, where each group holding the same records as the one
 * with its key in `previous` is that earlier object: a snapshot then redraws
 * only the turns whose records changed.
 */
export function reuseGroups<M extends ShownMessage>(
  previous: readonly MessageGroup<M>[],
  next: MessageGroup<M>[],
): MessageGroup<M>[] {
  const byKey = new Map(previous.map((group) => [group.key, group]));
  return next.map((group) => {
    const before = byKey.get(group.key);
    return before && sameGroup(before, group) ? before : group;
  });
}

const personaRank = (persona: string | undefined): number =>
  persona === undefined ? -1 : PERSONA_ORDER.indexOf(persona as PersonaKey);

/** A turn's replies in persona order; replies of no known persona are left out. */
export function orderedReplies<M extends ShownMessage>(
  messages: readonly M[],
): (M & { readonly persona: PersonaKey })[] {
  return messages
    .filter((m) => personaRank(m.persona) >= 0)
    .map((m, at) => ({ m, at }))
    .sort(
      (a, b) =>
        personaRank(a.m.persona) - personaRank(b.m.persona) || a.at - b.at,
    )
    .map(({ m }) => m as M & { readonly persona: PersonaKey });
}
