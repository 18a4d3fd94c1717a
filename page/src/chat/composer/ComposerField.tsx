// The text field both composers type into: one growing line, Enter sends and Shift+Enter breaks
// the line, ArrowUp in an empty field edits the last own message, and the user's caret colour.
import type { ChangeEvent, ClipboardEvent, KeyboardEvent } from "react";
import { useIdentity } from "../../identity";
import type { ComposerFieldControl } from "./useComposerField";
import "./composer.css";

export interface ComposerFieldProps {
  field: ComposerFieldControl;
  text: string;
  placeholder?: string;
  onChange(event: ChangeEvent<HTMLTextAreaElement>): void;
  /** Enter without Shift. */
  onSubmit(): void;
  /** ArrowUp in the empty field; whether there was a message to edit. */
  onEditLast?(): boolean;
  /** Keys the composer handles before the field (its suggestion lists, Escape); true when taken. */
  onKey?(event: KeyboardEvent<HTMLTextAreaElement>): boolean;
  onPaste?(event: ClipboardEvent<HTMLTextAreaElement>): void;
}

export function ComposerField({ field, text, placeholder, onChange, onSubmit, onEditLast, onKey, onPaste }: ComposerFieldProps) {
  const { identity } = useIdentity();

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.nativeEvent.isComposing || onKey?.(event)) return;
    if (event.key === "ArrowUp" && text === "") {
      if (onEditLast?.()) event.preventDefault();
    } else if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      onSubmit();
    }
  }

  return (
    <textarea
      ref={field.ref}
      aria-label="Message"
      className="composer-field"
      placeholder={placeholder}
      value={text}
      rows={1}
      onChange={onChange}
      onKeyDown={onKeyDown}
      onPaste={onPaste}
      onSelect={field.remember}
      onBlur={field.remember}
      // The user's own caret colour.
      style={identity.caretColor ? { caretColor: identity.caretColor } : undefined}
    />
  );
}
