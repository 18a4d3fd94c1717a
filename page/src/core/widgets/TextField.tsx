// A single-line text field of the kit, and its passphrase form. Enter calls `onEnter`.
import type { InputHTMLAttributes, Ref } from "react";
import "./widgets.css";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  onEnter?: () => void;
  ref?: Ref<HTMLInputElement>;
}

export function TextField({ onEnter, className, onKeyDown, ...rest }: TextFieldProps) {
  return (
    <input
      {...rest}
      className={className ? `text-field ${className}` : "text-field"}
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
