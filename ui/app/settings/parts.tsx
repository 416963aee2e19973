import type { ReactNode } from "react";

export function Choice(props: {
  selected: boolean;
  onSelect: () => void;
  title: string;
  detail?: string;
  icon?: string;
}) {
  return (
    <button
      type="button"
      aria-pressed={props.selected}
      className="choice-card"
      onClick={props.onSelect}
    >
      {props.icon ? (
        <span aria-hidden="true" className="text-2xl">
          {props.icon}
        </span>
      ) : null}
      <span className="font-semibold">{props.title}</span>
      {props.detail ? (
        <span className="text-sm text-slate-500 dark:text-slate-400">
          {props.detail}
        </span>
      ) : null}
    </button>
  );
}

export function Group({
  title,
  children,
}: {
  title: string;
  children: ReactNode;
}) {
  return (
    <fieldset className="card space-y-3">
      <legend className="px-1 text-sm font-semibold tracking-wide text-slate-500 uppercase dark:text-slate-400">
        {title}
      </legend>
      {children}
    </fieldset>
  );
}
