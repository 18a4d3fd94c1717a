// A single-line text field of the kit, and its passphrase form. Enter calls `onEnter`; a
// compact field is the smaller one of the administration forms.
import type { InputHTMLAttributes, Ref } from "react";
import "./widgets.css";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  onEnter?: () => void;
  compact?: boolean;
  ref?: Ref<HTMLInputElement>;
}

export function fieldClass(compact = false, extra?: string) {
  return ["text-field", compact ? "text-field-compact" : null, extra].filter(Boolean).join(" ");
}

export function TextField({ onEnter, compact, className, onKeyDown, ...rest }: TextFieldProps) {
  return (
    <input
      {...rest}
      className={fieldClass(compact, className)}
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
