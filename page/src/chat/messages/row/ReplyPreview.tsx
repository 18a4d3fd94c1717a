// The line above a reply: who wrote the replied message and what it said.
import { CornerUpRight } from "lucide-react";
import type { ChatMessage } from "../../../core/store/appStore";
import { renderMentions } from "../../search/mentions";
import { useMessageRender } from "../renderContext";
import "../../../core/widgets/looks.css";
import "./row.css";

export interface ReplyPreviewProps {
  replyToId: number;
  /** The replied message among the held ones, else as the server included it. */
  replied: ChatMessage | null;
  showDeleted: boolean;
  onJump: (id: number) => void;
}

export function ReplyPreview({ replyToId, replied, showDeleted, onJump }: ReplyPreviewProps) {
  const render = useMessageRender();
  let text: string;
  let author: string | null = null;
  if (!replied) text = "Original message";
  else if (replied.deletedAt) text = "Original message was deleted";
  else {
    const senderId = replied.senderId ?? "";
    const bot = senderId.startsWith("bot:") ? render.bots.find((b) => b.id === senderId.slice(4)) : undefined;
    const member = render.members.get(senderId);
    author = bot?.name || member?.nickname || member?.username || "...";
    text = replied.type === "gif" ? "🖼 GIF" : renderMentions(replied.content ?? "", [...render.members.values()]);
  }
  const canJump = replied !== null && (!replied.deletedAt || showDeleted);
  return (
    <div
      className={canJump ? "reply-preview reply-preview-jump" : "reply-preview"}
      role={canJump ? "button" : undefined}
      onClick={canJump ? () => onJump(replyToId) : undefined}
    >
      <CornerUpRight size={12} />
      {author && <span className="reply-preview-author">{author}</span>}
      <span className="ellipsis">{text.replace(/\s+/g, " ")}</span>
    </div>
  );
}
