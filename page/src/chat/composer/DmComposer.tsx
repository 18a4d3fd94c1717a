// The direct-message composer: the friend's draft, a reply bar, and sending on Enter. No
// attachments, mentions, counter or TYPING.
import { useState, type ReactNode } from "react";
import { Smile } from "lucide-react";
import { useIdentity } from "../../identity";
import { useDraftsStore } from "./drafts";
import { insertAt, useComposerField } from "./useComposerField";
import { useInputRedirect } from "./useInputRedirect";
import type { PickerProps } from "./Composer";

export interface DmComposerProps {
  placeholder?: string;
  friendPublicKey: string;
  replyTo?: { senderName: string; content: string } | null;
  onCancelReply?(): void;
  /** Whether the text was taken. */
  onSend(text: string): boolean | Promise<boolean>;
  /** Whether there was a last message to edit. */
  onEditLastMessage?(): boolean;
  renderEmojiPicker?(props: PickerProps<string> & { standardOnly: boolean }): ReactNode;
}

export function DmComposer({ placeholder, friendPublicKey, replyTo, onCancelReply, onSend, onEditLastMessage, renderEmojiPicker }: DmComposerProps) {
  const { identity } = useIdentity();
  const draft = useDraftsStore((s) => s.drafts[friendPublicKey] ?? "");
  const setDraft = (text: string) => useDraftsStore.getState().setDraft(friendPublicKey, text);
  const field = useComposerField(draft, friendPublicKey);
  const [pickerOpen, setPickerOpen] = useState(false);

  const append = (addition: string) => {
    const next = (useDraftsStore.getState().drafts[friendPublicKey] ?? "") + addition;
    setDraft(next);
    field.placeCaret(next.length);
    field.focus();
  };

  // A redirected picture is not for this composer.
  useInputRedirect({
    onCharacter: append,
    onPaste: (paste) => {
      if (paste.text) append(paste.text);
    },
  });

  async function send() {
    const text = draft.trim();
    if (text === "") return;
    const sentDraft = draft;
    if (!(await onSend(text))) return;
    // Text typed while the send was on its way stays.
    if ((useDraftsStore.getState().drafts[friendPublicKey] ?? "") === sentDraft) setDraft("");
  }

  function onKeyDown(event: React.KeyboardEvent<HTMLTextAreaElement>) {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Escape" && replyTo) {
      event.preventDefault();
      onCancelReply?.();
    } else if (event.key === "ArrowUp" && draft === "") {
      if (onEditLastMessage?.()) event.preventDefault();
    } else if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void send();
    }
  }

  function insertPicked(token: string) {
    const { text, caret } = insertAt(draft, token, field.selection.current);
    setDraft(text);
    field.placeCaret(caret);
    field.selection.current = { start: caret, end: caret };
    setPickerOpen(false);
    field.focus();
  }

  return (
    <div data-testid="dm-composer" style={{ position: "relative", padding: "0 16px 16px" }}>
      {pickerOpen && renderEmojiPicker
        ? renderEmojiPicker({ onPick: insertPicked, onClose: () => setPickerOpen(false), standardOnly: true })
        : null}
      <div style={{ background: "var(--color3, #383a40)", borderRadius: 8 }}>
        {replyTo ? (
          <div data-testid="reply-bar" style={{ display: "flex", alignItems: "center", gap: 6, padding: "6px 10px", fontSize: 13 }}>
            <span style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
              {"Replying to "}
              <strong>{replyTo.senderName}</strong>
              {" — "}
              {replyTo.content}
            </span>
            <button type="button" onClick={onCancelReply}>
              Cancel reply
            </button>
          </div>
        ) : null}
        <div style={{ display: "flex", alignItems: "flex-end", gap: 4, padding: "0 6px" }}>
          <textarea
            ref={field.ref}
            aria-label="Message"
            placeholder={placeholder}
            value={draft}
            rows={1}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={onKeyDown}
            onSelect={field.remember}
            onBlur={field.remember}
            style={{
              flex: 1,
              minHeight: 40,
              maxHeight: 120,
              resize: "none",
              border: "none",
              outline: "none",
              background: "transparent",
              color: "inherit",
              font: "inherit",
              padding: "10px 4px",
              caretColor: identity.caretColor || undefined,
            }}
          />
          {renderEmojiPicker ? (
            <button type="button" aria-label="Emoji" onMouseDown={field.remember} onClick={() => setPickerOpen(!pickerOpen)} style={{ background: "none", border: "none", color: "inherit", cursor: "pointer", padding: 6 }}>
              <Smile size={18} />
            </button>
          ) : null}
          <button type="button" disabled={draft.trim() === ""} onClick={() => void send()}>
            Send
          </button>
        </div>
      </div>
    </div>
  );
}
