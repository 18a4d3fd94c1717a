// The marks that set bots apart: the BOT badge and the default picture.
import { Bot } from "lucide-react";
import "./integrations.css";

export function BotBadge({ text = "BOT" }: { text?: string }) {
  return (
<span className="bot-badge">{text}</span>
  );
}

export function BotPicture({ avatar, size = 48 }: { avatar: string | null; size?: number }) {
  if (avatar) return <img src={avatar} alt="" width={size} height={size} className="bot-picture" />;
  // The size is the caller's.
  return (
    <span className="bot-picture bot-picture-default" style={{ width: size, height: size }}>
      <Bot size={size * 0.55} color="#fff" aria-hidden="true" />
    </span>
  );
}
