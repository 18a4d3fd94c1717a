// "Replying to <name> — <preview>" above the text field, with a close button.
import { X } from "lucide-react";
import type { ChatMessage, Member } from "../../core/store/appStore";
import { mentionsAsNames } from "./mentionNames";

export function replyTarget(message: ChatMessage, members: readonly Member[]): { name: string; preview: string } {
  const member = members.find((m) => m.publicKey === message.senderId);
  const name = member?.nickname || member?.username || message.senderName || "someone";
  const preview = message.type === "gif" ? "🖼 GIF" : mentionsAsNames(message.content ?? "", members);
  return { name, preview };
}

export function ReplyBar({ message, members, onCancel }: { message: ChatMessage; members: readonly Member[]; onCancel?: () => void }) {
  const { name, preview } = replyTarget(message, members);
  return (
    <div data-testid="reply-bar" style={{ display: "flex", alignItems: "center", gap: 6, padding: "6px 10px", fontSize: 13, opacity: 0.9 }}>
      <span style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
        {"Replying to "}
        <strong>{name}</strong>
        {" — "}
        {preview}
      </span>
      <button type="button" aria-label="Cancel reply" onClick={onCancel} style={{ background: "none", border: "none", cursor: "pointer", color: "inherit" }}>
        <X size={14} />
      </button>
    </div>
  );
}
