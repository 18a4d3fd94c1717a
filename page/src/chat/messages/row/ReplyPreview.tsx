// The line above a reply: who wrote the replied message and what it said.
import { CornerUpRight } from "lucide-react";
import type { ChatMessage } from "../../../core/store/appStore";
import { memberLabel, useMessageRender } from "../renderContext";

const KEY_MENTION = /(?<![A-Za-z0-9_])@([A-Za-z0-9_-]{32,})(?![A-Za-z0-9_])/g;

/** User-key mentions shown as names, as in search results and the reply bar. */
export function mentionsAsNames(text: string, label: (key: string) => string): string {
  return text.replace(KEY_MENTION, (_whole, key: string) => `@${label(key)}`);
}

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
    text = replied.type === "gif" ? "🖼 GIF" : mentionsAsNames(replied.content ?? "", (key) => memberLabel(render.members, key));
  }
  const canJump = replied !== null && (!replied.deletedAt || showDeleted);
  return (
    <div
      className="reply-preview"
      role={canJump ? "button" : undefined}
      onClick={canJump ? () => onJump(replyToId) : undefined}
      style={{ display: "flex", alignItems: "center", gap: 6, fontSize: 12, opacity: 0.75, cursor: canJump ? "pointer" : "default", minWidth: 0 }}
    >
      <CornerUpRight size={12} />
      {author && <span style={{ fontWeight: 600 }}>{author}</span>}
      <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{text.replace(/\s+/g, " ")}</span>
    </div>
  );
}
