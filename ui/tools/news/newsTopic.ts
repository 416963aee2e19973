/**
 * The news topic a prompt asks about: a named entity (with the keywords of
 * the entities under it, and its parent), else a topic of the four groups,
 * else a broad topic by plain containment, else the global headlines.
 */
import { hasWholeWordRaw } from "../media/text.ts";
import {
  CATEGORY_KEYS,
  FALLBACK_TOPICS,
  GLOBAL_TOPIC,
  NEWS_ENTITIES,
  TOPIC_GROUPS,
  type NewsEntity,
  type NewsTopic,
} from "./newsTables.ts";

export interface ResolvedTopic {
  readonly title: string;
  readonly categoryKeys: readonly string[];
  readonly keywords: readonly string[];
  readonly detectedEntity?: {
    readonly id: string;
    readonly name: string;
    readonly category: string;
    readonly emoji: string;
    readonly title: string;
    readonly keywords: readonly string[];
    readonly parent?: {
      readonly id: string;
      readonly name: string;
      readonly keywords: readonly string[];
    };
  };
  readonly secondaryTopic?: NewsTopic;
}

/** Lower case; the punctuation of a prompt to spaces; spaces collapsed. */
export const newsText = (prompt: string): string =>
  prompt
    .toLowerCase()
    .replace(/[?,!.;:\-_()[\]{}"'`]/g, " ")
    .replace(/\s+/g, " ")
    .trim();

const unique = (words: readonly string[]) => [
  ...new Set(words.map((word) => word.toLowerCase())),
];
const ownWords = (entity: NewsEntity) => [
  ...entity.keywords,
  ...entity.synonyms,
];

const SYNONYMS = NEWS_ENTITIES.flatMap((entity) =>
  entity.synonyms.map((synonym) => ({ synonym: newsText(synonym), entity })),
).sort((a, b) => b.synonym.length - a.synonym.length);

function entityTopic(entity: NewsEntity): ResolvedTopic {
  const children = NEWS_ENTITIES.filter((e) => e.parent === entity.id);
  const keywords = unique([...ownWords(entity), ...children.flatMap(ownWords)]);
  const parent = NEWS_ENTITIES.find((e) => e.id === entity.parent);
  return {
    title: entity.title,
    categoryKeys: CATEGORY_KEYS[entity.category] ?? ["World"],
    keywords,
    detectedEntity: {
      id: entity.id,
      name: entity.name,
      category: entity.category,
      emoji: entity.emoji,
      title: entity.title,
      keywords,
      ...(parent
        ? {
            parent: {
              id: parent.id,
              name: parent.name,
              keywords: unique(ownWords(parent)),
            },
          }
        : {}),
    },
  };
}

export function resolveNewsTopic(prompt: string): ResolvedTopic {
  const t = newsText(prompt);
  const named = SYNONYMS.find(({ synonym }) => hasWholeWordRaw(t, synonym));
  if (named) return entityTopic(named.entity);

  for (const group of TOPIC_GROUPS)
    for (const topic of group.topics)
      for (const keyword of topic.promptKeywords) {
        const hit =
          keyword.length <= 3
            ? hasWholeWordRaw(t, keyword)
            : t.includes(keyword);
        if (hit)
          return {
            title: topic.title,
            categoryKeys: group.categoryKeys,
            keywords: topic.articleKeywords,
            secondaryTopic: topic,
          };
      }

  const lower = prompt.toLowerCase();
  const broad =
    FALLBACK_TOPICS.find((f) => f.words.some((w) => lower.includes(w))) ??
    GLOBAL_TOPIC;
  return {
    title: broad.title,
    categoryKeys: broad.categoryKeys,
    keywords: broad.keywords,
  };
}
