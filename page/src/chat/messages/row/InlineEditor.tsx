// Editing a message in place: Enter saves, Escape cancels; an emptied text deletes it.
import { useEffect, useRef, useState } from "react";
import { editLimit, overLimitNotice, remainingCount } from "../../composer/limits";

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
    <div className="inline-editor" style={{ display: "flex", flexDirection: "column", gap: 4 }}>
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
        style={{ width: "100%", boxSizing: "border-box", resize: "none", font: "inherit", padding: 6, borderRadius: 6 }}
      />
      <div style={{ display: "flex", gap: 8, fontSize: 11 }}>
        <span style={{ opacity: 0.6 }}>escape to cancel • enter to save</span>
        {remaining !== null ? (
          <span data-testid="editor-counter" style={{ marginLeft: "auto", color: remaining <= 0 ? "#e5484d" : undefined }}>
            {remaining}
          </span>
        ) : null}
      </div>
      {tooLong ? (
        <div role="alert" data-testid="editor-too-long" style={{ fontSize: 12, color: "#e5484d" }}>
          {tooLong}
        </div>
      ) : null}
    </div>
  );
}
