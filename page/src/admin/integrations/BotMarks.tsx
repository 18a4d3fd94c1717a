// The marks that set bots apart: the BOT badge and the default picture.
import { Bot } from "lucide-react";

export const BOT_BADGE = { background: "#004074", color: "#70b8ff" } as const;
export const BOT_ACCENT = "#3b9eff";

export function BotBadge({ text = "BOT" }: { text?: string }) {
  return (
    <span style={{ ...BOT_BADGE, fontSize: 10, fontWeight: 700, padding: "1px 5px", borderRadius: 4, letterSpacing: 0.3 }}>{text}</span>
  );
}

export function BotPicture({ avatar, size = 48 }: { avatar: string | null; size?: number }) {
  if (avatar) return <img src={avatar} alt="" width={size} height={size} style={{ borderRadius: "50%", objectFit: "cover" }} />;
  return (
    <span style={{ width: size, height: size, borderRadius: "50%", background: "#0090ff", display: "inline-flex", alignItems: "center", justifyContent: "center" }}>
      <Bot size={size * 0.55} color="#fff" aria-hidden="true" />
    </span>
  );
}
