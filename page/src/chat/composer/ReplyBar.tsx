// "Replying to <name> — <preview>" above the text field, with a close button.
import { X } from "lucide-react";
import type { ChatMessage, Member } from "../../core/store/appStore";
import { mentionsAsNames } from "./mentionNames";
import "../../core/widgets/looks.css";
import "./composer.css";

export function replyTarget(message: ChatMessage, members: readonly Member[]): { name: string; preview: string } {
  const member = members.find((m) => m.publicKey === message.senderId);
  const name = member?.nickname || member?.username || message.senderName || "someone";
  const preview = message.type === "gif" ? "🖼 GIF" : mentionsAsNames(message.content ?? "", members);
  return { name, preview };
}

export function ReplyBar({ message, members, onCancel }: { message: ChatMessage; members: readonly Member[]; onCancel?: () => void }) {
  const { name, preview } = replyTarget(message, members);
  return (
    <div data-testid="reply-bar" className="reply-bar reply-bar-dim">
      <span className="reply-bar-text ellipsis">
        {"Replying to "}
        <strong>{name}</strong>
        {" — "}
        {preview}
      </span>
      <button type="button" aria-label="Cancel reply" onClick={onCancel} className="reply-bar-close">
        <X size={14} />
      </button>
    </div>
  );
}
