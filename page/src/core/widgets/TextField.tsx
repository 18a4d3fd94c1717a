// A single-line text field of the kit, and its passphrase form. Enter calls `onEnter`. The
// looks besides the default: `compact`, the smaller one of the administration forms (also the
// `compact` flag); `admin`, the moderation and roles forms' darker one; `search`, the search
// panels'; `inline`, the outlined one inside a channel's own panel; `plain`, without a frame.
import type { InputHTMLAttributes, Ref } from "react";
import "./widgets.css";

export type FieldLook = "compact" | "admin" | "search" | "inline" | "plain";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  onEnter?: () => void;
  compact?: boolean;
  look?: FieldLook;
  ref?: Ref<HTMLInputElement>;
}

export function fieldClass(look?: FieldLook, extra?: string) {
  return ["text-field", look ? `text-field-${look}` : null, extra].filter(Boolean).join(" ");
}

export function TextField({ onEnter, compact, look, className, onKeyDown, ...rest }: TextFieldProps) {
  return (
    <input
      {...rest}
      className={fieldClass(look ?? (compact ? "compact" : undefined), className)}
      onKeyDown={(event) => {
        onKeyDown?.(event);
        if (onEnter && event.key === "Enter") onEnter();
      }}
    />
  );
}

export function PassphraseField(props: Omit<TextFieldProps, "type">) {
  return <TextField {...props} type="password" />;
}
