import { useId, useState } from "react";
import { fill, translator } from "../../foundation/i18n/translate.ts";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { copyWithNotice } from "../copyWithNotice.ts";
import { webAddress } from "../media/links.ts";
import { Picture } from "../media/Picture.tsx";
import { useLookup } from "../media/useLookup.ts";
import type { Article } from "./newsRanking.ts";
import { lookUpNewsHere, newsMemo } from "./newsWindow.ts";

const MORE_COUNT = 5;
type Translate = ReturnType<typeof translator>;

function Headline({ article }: { article: Article }) {
  const href = webAddress(article.link);
  return href ? (
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      className="font-semibold text-indigo-700 underline-offset-2 hover:underline dark:text-indigo-300"
    >
      {article.title}
    </a>
  ) : (
    <span className="font-semibold">{article.title}</span>
  );
}

function Byline({ article, t }: { article: Article; t: Translate }) {
  return (
    <p className="flex items-center gap-2 text-xs text-slate-500 dark:text-slate-400">
      <Picture
        sources={[article.sourceIcon]}
        alt=""
        className="h-4 w-4 rounded-sm"
        fallback={null}
      />
      <span>{article.source || t("tool_news_unknown_source")}</span>
      {article.time ? <span>· {article.time}</span> : null}
    </p>
  );
}

const summary = (a: Article, t: Translate) =>
  a.description ||
  fill(t("tool_news_summary"), {
    source: a.source || t("tool_news_newsroom"),
    title: a.title,
  });

/** The news card: the topic's headlines from the news feed, best first. */
export default function NewsCard({ prompt, language }: CardBodyProps) {
  const t = translator(language);
  const result = useLookup(newsMemo, prompt, () => lookUpNewsHere(prompt));
  const [open, setOpen] = useState(false);
  const moreId = useId();

  if (!result)
    return (
      <div
        role="status"
        aria-label={t("tool_news_loading")}
        className="space-y-2"
        data-news-loading
      >
        <div className="h-4 w-2/3 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
        <div className="h-3 w-full animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
        <div className="h-3 w-5/6 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
      </div>
    );
  const [first, ...rest] = result.articles;
  if (!first)
    return (
      <div className="space-y-1" data-news-offline>
        <p className="font-bold">{t("tool_news_offline")}</p>
        <p className="text-sm">{t("tool_news_offline_text")}</p>
      </div>
    );
  const more = rest.slice(0, MORE_COUNT);
  return (
    <div className="space-y-3" data-news-card>
      <h4 className="text-lg font-bold">{result.topic.title}</h4>
      <article className="space-y-1 rounded-xl bg-slate-100 p-3 dark:bg-slate-800">
        <div className="flex items-center justify-between gap-2">
          <Byline article={first} t={t} />
          <span className="rounded-full bg-red-100 px-2 py-0.5 text-xs font-bold text-red-800 dark:bg-red-950 dark:text-red-200">
            {t("tool_news_live")}
          </span>
        </div>
        <Headline article={first} />
        <p className="text-sm">{summary(first, t)}</p>
      </article>
      <div className="flex flex-wrap gap-2">
        {more.length > 0 ? (
          <button
            type="button"
            className="btn-secondary"
            aria-expanded={open}
            aria-controls={moreId}
            onClick={() => setOpen((o) => !o)}
          >
            {open ? t("tool_news_collapse") : t("tool_news_full")}
          </button>
        ) : null}
        <button
          type="button"
          className="btn-secondary"
          title={t("tool_news_share")}
          aria-label={t("tool_news_share")}
          onClick={() =>
            void copyWithNotice(first.link, "tool_news_link_copied")
          }
        >
          🔗
        </button>
      </div>
      {open ? (
        <section id={moreId} className="space-y-2">
          <h5 className="text-sm font-semibold">{t("tool_news_more")}</h5>
          <ul className="space-y-2">
            {more.map((a, i) => (
              <li key={`${a.link}-${i}`} className="space-y-0.5">
                <Byline article={a} t={t} />
                <Headline article={a} />
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}
