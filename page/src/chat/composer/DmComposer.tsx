// The direct-message composer: the friend's draft, a reply bar, and sending on Enter. No
// attachments, mentions, counter or TYPING.
import { useState, type ReactNode } from "react";
import { Smile } from "lucide-react";
import { ComposerField } from "./ComposerField";
import { useDraftsStore } from "./drafts";
import { insertAt, useComposerField } from "./useComposerField";
import { useInputRedirect } from "./useInputRedirect";
import type { PickerProps } from "./Composer";
import "../../core/widgets/looks.css";
import "./composer.css";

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

  function onKey(event: React.KeyboardEvent<HTMLTextAreaElement>): boolean {
    if (event.key !== "Escape" || !replyTo) return false;
    event.preventDefault();
    onCancelReply?.();
    return true;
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
    <div data-testid="dm-composer" className="composer">
      {pickerOpen && renderEmojiPicker
        ? renderEmojiPicker({ onPick: insertPicked, onClose: () => setPickerOpen(false), standardOnly: true })
        : null}
      <div className="composer-box">
        {replyTo ? (
          <div data-testid="reply-bar" className="reply-bar">
            <span className="reply-bar-text ellipsis">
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
        <div className="composer-row">
          <ComposerField
            field={field}
            text={draft}
            placeholder={placeholder}
            onChange={(event) => setDraft(event.target.value)}
            onKey={onKey}
            onEditLast={() => onEditLastMessage?.() ?? false}
            onSubmit={() => void send()}
          />
          {renderEmojiPicker ? (
            <button type="button" aria-label="Emoji" onMouseDown={field.remember} onClick={() => setPickerOpen(!pickerOpen)} className="composer-button">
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
