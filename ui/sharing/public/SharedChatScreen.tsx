import { useEffect, useState } from "react";
import { MarkdownText } from "../../conversation/view/MarkdownText.tsx";
import { translator } from "../../foundation/i18n/translate.ts";
import { useLanguageTable } from "../../foundation/i18n/useLanguageTable.ts";
import {
  readPublicDocument,
  sharedBox,
  type ReadDocument,
  type SharedBox,
} from "./publicDocuments.ts";

type Load =
  | { readonly state: "loading" }
  | { readonly state: "missing" }
  | { readonly state: "found"; readonly box: SharedBox };

/** "/shared/<id>": the read-only copy of a conversation. */
export function SharedChatScreen(props: {
  shareId: string | null;
  /** The language chosen on this device; English when none. */
  language?: string;
  read?: ReadDocument;
}) {
  const read = props.read ?? readPublicDocument;
  const language = props.language ?? "en";
  useLanguageTable(language);
  const t = translator(language);
  const [load, setLoad] = useState<Load>(() =>
    props.shareId ? { state: "loading" } : { state: "missing" },
  );
  useEffect(() => {
    const id = props.shareId;
    if (!id) {
      setLoad({ state: "missing" });
      return;
    }
    let current = true;
    setLoad({ state: "loading" });
    read(`publicShares/${id}`).then(
      (data) => {
        if (current)
          setLoad(
            data
              ? { state: "found", box: sharedBox(data) }
              : { state: "missing" },
          );
      },
      (error: unknown) => {
        console.error("Failed to load shared Box:", error);
        if (current) setLoad({ state: "missing" });
      },
    );
    return () => {
      current = false;
    };
  }, [props.shareId, read]);

  return (
    <main className="mx-auto min-h-screen max-w-3xl space-y-4 p-6">
      <header className="space-y-1 text-center">
        <h1 className="text-2xl font-bold">🪲 The Glimmet Den</h1>
        <p className="text-sm text-slate-500 dark:text-slate-400">
          {t("public_box_read_only")}
        </p>
      </header>
      {load.state === "loading" ? (
        <p role="status" className="flex items-center justify-center gap-2">
          <span
            aria-hidden="true"
            className="inline-block h-4 w-4 animate-spin rounded-full border-2 border-indigo-500 border-t-transparent"
          />
          {t("public_box_opening")}
        </p>
      ) : null}
      {load.state === "missing" ? (
        <section className="card space-y-2 text-center">
          <h2 className="text-xl font-semibold">{t("public_box_missing")}</h2>
          <p>{t("public_box_missing_text")}</p>
        </section>
      ) : null}
      {load.state === "found" ? (
        <>
          <h2 className="text-xl font-semibold">{load.box.title}</h2>
          <ol className="space-y-3" aria-label={t("public_box_messages")}>
            {load.box.cards.map((card, index) => (
              <li key={index} className="card space-y-1">
                <p className="text-xs font-semibold tracking-wide text-indigo-600 uppercase dark:text-indigo-300">
                  {card.label}
                </p>
                <MarkdownText text={card.content} />
              </li>
            ))}
          </ol>
          <p className="text-center text-sm text-slate-500 dark:text-slate-400">
            {t("public_box_footer")}
          </p>
        </>
      ) : null}
    </main>
  );
}
