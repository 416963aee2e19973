/**
 * The feed's articles for a topic: flattened (a map of category → list
 * gives each article its category), scored on title, description, source and
 * category, best first, repeats of a title dropped.
 */
import { hasWholeWordRaw } from "../media/text.ts";
import type { ResolvedTopic } from "./newsTopic.ts";

export interface Article {
  readonly title: string;
  readonly description: string;
  readonly source: string;
  readonly sourceIcon: string;
  readonly time: string;
  readonly link: string;
  readonly category: string;
}

type Raw = Readonly<Record<string, unknown>>;
const isRaw = (value: unknown): value is Raw =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const text = (raw: Raw, key: string) =>
  typeof raw[key] === "string" ? (raw[key] as string).trim() : "";

const article = (raw: Raw, category: string): Article => ({
  title: text(raw, "title"),
  description: text(raw, "description") || text(raw, "snippet"),
  source: text(raw, "source"),
  sourceIcon: text(raw, "source_icon"),
  time: text(raw, "time"),
  link: text(raw, "link"),
  category: text(raw, "category") || category,
});

/** The feed's articles, or null when the answer is neither a list nor a map of lists. */
export function flattenFeed(answer: unknown): Article[] | null {
  if (Array.isArray(answer))
    return answer.filter(isRaw).map((raw) => article(raw, ""));
  if (!isRaw(answer)) return null;
  const lists = Object.entries(answer).filter(([, value]) =>
    Array.isArray(value),
  );
  if (lists.length === 0) return null;
  return lists.flatMap(([category, list]) =>
    (list as unknown[]).filter(isRaw).map((raw) => article(raw, category)),
  );
}

const any = (text: string, words: readonly string[]) =>
  words.some((word) => hasWholeWordRaw(text, word.toLowerCase()));

export function scoreArticle(a: Article, topic: ResolvedTopic): number {
  const title = a.title.toLowerCase();
  const description = a.description.toLowerCase();
  const source = a.source.toLowerCase();
  const category = a.category.toLowerCase();
  let score = topic.categoryKeys.some((key) => key.toLowerCase() === category)
    ? 50
    : 0;
  const entity = topic.detectedEntity;
  if (entity) {
    const parentWords = entity.parent
      ? [entity.parent.name, ...entity.parent.keywords]
      : [];
    if (any(title, entity.keywords)) score += 250;
    if (any(description, entity.keywords)) score += 150;
    if (
      parentWords.length > 0 &&
      (any(title, entity.parent!.keywords) ||
        any(description, entity.parent!.keywords))
    )
      score += 100;
    if (any(source, [entity.name, ...entity.keywords, ...parentWords]))
      score += 50;
    return score;
  }
  for (const word of topic.secondaryTopic?.articleKeywords ?? []) {
    if (hasWholeWordRaw(title, word)) score += 150;
    else if (title.includes(word)) score += 40;
    if (hasWholeWordRaw(description, word)) score += 50;
    else if (description.includes(word)) score += 15;
    if (hasWholeWordRaw(source, word)) score += 30;
  }
  for (const word of topic.keywords) {
    if (hasWholeWordRaw(title, word)) score += 20;
    else if (title.includes(word)) score += 5;
    if (hasWholeWordRaw(source, word)) score += 8;
  }
  return score;
}

const KEEP_ABOVE = 5;
const UNRANKED_COUNT = 10;

export function rankArticles(
  articles: readonly Article[],
  topic: ResolvedTopic,
): Article[] {
  const scored = articles.map((a) => ({ a, score: scoreArticle(a, topic) }));
  const kept =
    topic.keywords.length === 0
      ? scored
      : scored.filter(({ score }) => score > KEEP_ABOVE);
  const ranked =
    kept.length > 0
      ? [...kept].sort((x, y) => y.score - x.score).map(({ a }) => a)
      : articles.slice(0, UNRANKED_COUNT);
  const seen = new Set<string>();
  return ranked.filter((a) => {
    const key = a.title.trim().toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
