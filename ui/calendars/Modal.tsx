import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * A modal layer of its own on the page (over the settings panel when opened
 * from there): labelled, focus moved in on open and back on close, Escape
 * closes.
 */
export function Modal(props: {
  labelledBy: string;
  describedBy?: string;
  role?: "dialog" | "alertdialog";
  layer: "panel" | "dialog" | "celebration";
  onClose: () => void;
  className?: string;
  children: ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const first = box.current?.querySelector<HTMLElement>(
      "[data-autofocus], button:not([disabled]), input, select",
    );
    first?.focus();
    return () => before?.focus?.();
  }, []);
  const z = { panel: "z-40", dialog: "z-[45]", celebration: "z-[48]" }[
    props.layer
  ];
  return createPortal(
    <div
      className={`fixed inset-0 ${z} grid place-items-center overflow-y-auto bg-black/50 p-4`}
    >
      <div
        ref={box}
        role={props.role ?? "dialog"}
        aria-modal="true"
        aria-labelledby={props.labelledBy}
        {...(props.describedBy
          ? { "aria-describedby": props.describedBy }
          : {})}
        className={props.className ?? "card w-full max-w-md space-y-4"}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.stopPropagation();
          props.onClose();
        }}
      >
        {props.children}
      </div>
    </div>,
    document.body,
  );
}

/** The small spinning mark shown while a request runs. */
export function Spinner() {
  return (
    <span
      aria-hidden="true"
      className="inline-block h-4 w-4 animate-spin rounded-full border-2 border-current border-t-transparent align-[-2px]"
    />
  );
}
