// Picture, name and time at the head of a group of messages.
import { Bot, Webhook } from "lucide-react";
import { useMemo } from "react";
import type { Member } from "../../../core/store/appStore";
import { AvatarImage, defaultAvatarFor, defaultAvatarGround } from "../../settings";
import { useUserInteraction } from "../../../core/UserInteractionProvider";
import { useMessageRender } from "../renderContext";
import { useMemberProfile, type SelfInfo } from "../senderProfile";

export type SenderKind = "system" | "webhook" | "bot" | "user";

export function senderKind(senderId: string): SenderKind {
  if (senderId === "SERVER") return "system";
  if (senderId.startsWith("webhook:")) return "webhook";
  if (senderId.startsWith("bot:")) return "bot";
  return "user";
}

const AVATAR = 40;

// Without a picture of their own, a sender shows the first letter of their name, as in the member list.
function Avatar({ address, seed, name }: { address: string | null | undefined; seed: string; name?: string }) {
  if (!address && name) {
    return (
      <span
        className="sender-initial"
        style={{ width: AVATAR, height: AVATAR, borderRadius: "50%", background: defaultAvatarGround(seed), color: "#fff", display: "flex", alignItems: "center", justifyContent: "center", fontWeight: 700, fontSize: 18 }}
      >
        {[...name][0]?.toUpperCase()}
      </span>
    );
  }
  return <AvatarImage src={address} fallback={defaultAvatarFor(seed)} size={AVATAR} />;
}

export interface SenderLineProps {
  senderId: string;
  senderName?: string;
  timeText: string;
  self: SelfInfo | null;
}

/** Two slots: the picture (left column) and the name line. */
export function useSenderParts({ senderId, senderName, timeText, self }: SenderLineProps) {
  const render = useMessageRender();
  const kind = senderKind(senderId);
  const profile = useMemberProfile(render.serverUrl, senderId, self, kind !== "user" || render.directMessage);
  // A sender who is no longer a member still opens a card with what their profile says.
  const user = useMemo<Member | null>(() => {
    if (kind !== "user") return null;
    if (profile.member) return profile.member;
    return { publicKey: senderId, username: profile.username ?? senderName ?? senderId.slice(0, 8), avatarUrl: profile.avatarUrl ?? undefined };
  }, [kind, profile.member, profile.username, profile.avatarUrl, senderId, senderName]);
  const interaction = useUserInteraction(kind === "user" ? senderId : null, render.directMessage ? null : render.serverUrl, user);
  const time = <span className="message-time" style={{ fontSize: 11, opacity: 0.6, marginLeft: 8 }}>{timeText}</span>;

  if (kind === "bot") {
    const botId = senderId.slice(4);
    const bot = render.bots.find((b) => b.id === botId);
    const name = bot?.name ?? senderName ?? "Bot";
    const open = () => render.openBot?.(botId);
    return {
      avatar: (
        <button type="button" className="sender-avatar" onClick={open} style={{ all: "unset", cursor: "pointer" }}>
          {bot?.avatarUrl ? <Avatar address={bot.avatarUrl} seed={senderId} /> : (
            <div style={{ width: AVATAR, height: AVATAR, borderRadius: "50%", background: "#0090ff", display: "flex", alignItems: "center", justifyContent: "center" }}>
              <Bot size={22} color="#fff" />
            </div>
          )}
        </button>
      ),
      name: (
        <span>
          <button type="button" className="sender-name" onClick={open} style={{ all: "unset", cursor: "pointer", fontWeight: 600 }}>
            {name}
          </button>
          <span className="bot-tag" style={{ marginLeft: 6, fontSize: 10, padding: "0 4px", borderRadius: 3, background: "#004074", color: "#70b8ff" }}>
            BOT
          </span>
          {time}
        </span>
      ),
    };
  }
  if (kind === "webhook") {
    const webhookId = senderId.slice(8);
    const open = () => render.openWebhook?.(webhookId);
    return {
      avatar: (
        <button type="button" className="sender-avatar" onClick={open} style={{ all: "unset", cursor: "pointer" }}>
          <div style={{ width: AVATAR, height: AVATAR, borderRadius: "50%", background: "var(--color5, #2e2e2e)", display: "flex", alignItems: "center", justifyContent: "center" }}>
            <Webhook size={22} />
          </div>
        </button>
      ),
      name: (
        <span>
          <button type="button" className="sender-name" onClick={open} style={{ all: "unset", cursor: "pointer", fontWeight: 600 }}>
            {senderName || "Webhook"}
          </button>
          {time}
        </span>
      ),
    };
  }
  const name = profile.displayName || senderName || senderId.slice(0, 8);
  const openProfile = (event: React.MouseEvent<HTMLElement>) => interaction.openProfile(event.currentTarget.getBoundingClientRect());
  const menu = interaction.onContextMenu;
  return {
    avatar: (
      <button type="button" className="sender-avatar" onClick={openProfile} onContextMenu={menu} style={{ all: "unset", cursor: "pointer" }}>
        <Avatar address={profile.avatarUrl} seed={senderId} name={name} />
      </button>
    ),
    name: (
      <span>
        <button type="button" className="sender-name" onClick={openProfile} onContextMenu={menu} style={{ all: "unset", cursor: "pointer", fontWeight: 600 }}>
          {name}
        </button>
        {time}
      </span>
    ),
  };
}
