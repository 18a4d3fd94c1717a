// Editing a message in place: Enter saves, Escape cancels; an emptied text deletes it.
import { useEffect, useRef, useState } from "react";

export const MAX_MESSAGE_LENGTH = 1_024;

export interface InlineEditorProps {
  initial: string;
  onSave: (text: string) => void;
  onCancel: () => void;
}

export function InlineEditor({ initial, onSave, onCancel }: InlineEditorProps) {
  const [text, setText] = useState(initial.slice(0, MAX_MESSAGE_LENGTH));
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);
  return (
    <div className="inline-editor" style={{ display: "flex", flexDirection: "column", gap: 4 }}>
      <textarea
        ref={field}
        value={text}
        maxLength={MAX_MESSAGE_LENGTH}
        onChange={(event) => setText(event.target.value.slice(0, MAX_MESSAGE_LENGTH))}
        onKeyDown={(event) => {
          if (event.nativeEvent.isComposing) return;
          if (event.key === "Escape") {
            event.preventDefault();
            onCancel();
          } else if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            onSave(text.trim());
          }
        }}
        rows={Math.min(8, Math.max(1, text.split("\n").length))}
        style={{ width: "100%", boxSizing: "border-box", resize: "none", font: "inherit", padding: 6, borderRadius: 6 }}
      />
      <div style={{ fontSize: 11, opacity: 0.6 }}>escape to cancel • enter to save</div>
    </div>
  );
}
