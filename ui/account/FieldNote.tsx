/**
 * A refusal shown right below the field it is about, and the attributes that
 * tie the field to it for assistive technology.
 */
export function FieldNote({ id, text }: { id: string; text: string | null }) {
  return text ? (
    <p
      id={id}
      role="alert"
      className="mt-1 text-sm text-red-600 dark:text-red-400"
    >
      {text}
    </p>
  ) : null;
}

export const describedBy = (id: string, text: string | null) =>
  text ? { "aria-invalid": true, "aria-describedby": id } : {};
