// Editing a message in place: Enter saves, Escape cancels; an emptied text deletes it.
import { useEffect, useRef, useState } from "react";
import { ErrorLine } from "../../../core/widgets";
import { editLimit, overLimitNotice, remainingCount } from "../../composer/limits";
import "./row.css";

export interface InlineEditorProps {
  initial: string;
  onSave: (text: string) => void;
  onCancel: () => void;
}

export function InlineEditor({ initial, onSave, onCancel }: InlineEditorProps) {
  // The text is never cut: past the limit it stays whole and Enter is refused with the reason.
  const [text, setText] = useState(initial);
  const [limit] = useState(() => editLimit(initial));
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);
  const remaining = remainingCount(text, limit);
  const tooLong = overLimitNotice(text, limit);
  return (
    <div className="inline-editor">
      <textarea
        ref={field}
        value={text}
        aria-invalid={tooLong !== null}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.nativeEvent.isComposing) return;
          if (event.key === "Escape") {
            event.preventDefault();
            onCancel();
          } else if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            if (tooLong === null) onSave(text.trim());
          }
        }}
        rows={Math.min(8, Math.max(1, text.split("\n").length))}
      />
      <div className="inline-editor-keys">
        <span className="inline-editor-hint">escape to cancel • enter to save</span>
        {remaining !== null ? (
          <span data-testid="editor-counter" className={remaining <= 0 ? "inline-editor-counter inline-editor-spent" : "inline-editor-counter"}>
            {remaining}
          </span>
        ) : null}
      </div>
      <ErrorLine text={tooLong} size="small" testId="editor-too-long" />
    </div>
  );
}
