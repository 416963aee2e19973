import type { ReactNode } from "react";
import { translate, type TextKey } from "../../foundation/i18n/translate.ts";

/** An open conversation with nothing in it yet. */
export function EmptyConversation(props: {
  language: string;
  temporary: boolean;
  singleMode: boolean;
  personaCards: ReactNode;
}) {
  const t = (key: TextKey) => translate(key, props.language);
  const description = props.temporary
    ? t("detective_mode_desc")
    : props.singleMode
      ? t("new_chat_subtitle")
      : null;
  return (
    <div className="mx-auto max-w-5xl space-y-4 py-10 text-center">
      <h2 className="text-2xl font-bold">
        {props.temporary ? t("detective_field_active") : t("the_box_is_open")}
      </h2>
      {description ? (
        <p className="text-slate-600 dark:text-slate-300">{description}</p>
      ) : null}
      {props.singleMode && !props.temporary ? props.personaCards : null}
    </div>
  );
}
