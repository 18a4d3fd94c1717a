// Picture, name and time at the head of a group of messages.
import { Bot, Webhook } from "lucide-react";
import { useMemo } from "react";
import type { Member } from "../../../core/store/appStore";
import { AvatarImage, defaultAvatarFor, defaultAvatarGround } from "../../settings";
import { useUserInteraction } from "../../../core/UserInteractionProvider";
import { useMessageRender } from "../renderContext";
import { useMemberProfile, type SelfInfo } from "../senderProfile";
import "./row.css";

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
        // The ground colour comes from the key.
        style={{ background: defaultAvatarGround(seed) }}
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
  /** False for a row that continues a group: it shows neither, so nobody is looked up for it. */
  shown?: boolean;
}

/** Two slots: the picture (left column) and the name line. */
export function useSenderParts({ senderId, senderName, timeText, self, shown = true }: SenderLineProps) {
  const render = useMessageRender();
  const kind = senderKind(senderId);
  const profile = useMemberProfile(render.serverUrl, senderId, self, !shown || kind !== "user" || render.directMessage);
  // A sender who is no longer a member still opens a card with what their profile says.
  const user = useMemo<Member | null>(() => {
    if (kind !== "user") return null;
    if (profile.member) return profile.member;
    return { publicKey: senderId, username: profile.username ?? senderName ?? senderId.slice(0, 8), avatarUrl: profile.avatarUrl ?? undefined };
  }, [kind, profile.member, profile.username, profile.avatarUrl, senderId, senderName]);
  const interaction = useUserInteraction(kind === "user" ? senderId : null, render.directMessage ? null : render.serverUrl, user);
  if (!shown) return { avatar: null, name: null };
  const time = <span className="message-time sender-time">{timeText}</span>;

  if (kind === "bot") {
    const botId = senderId.slice(4);
    const bot = render.bots.find((b) => b.id === botId);
    const name = bot?.name ?? senderName ?? "Bot";
    const open = () => render.openBot?.(botId);
    return {
      avatar: (
        <button type="button" className="sender-avatar" onClick={open}>
          {bot?.avatarUrl ? <Avatar address={bot.avatarUrl} seed={senderId} /> : (
            <div className="sender-badge sender-badge-bot">
              <Bot size={22} color="#fff" />
            </div>
          )}
        </button>
      ),
      name: (
        <span>
          <button type="button" className="sender-name" onClick={open}>
            {name}
          </button>
          <span className="bot-tag">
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
        <button type="button" className="sender-avatar" onClick={open}>
          <div className="sender-badge">
            <Webhook size={22} />
          </div>
        </button>
      ),
      name: (
        <span>
          <button type="button" className="sender-name" onClick={open}>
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
      <button type="button" className="sender-avatar" onClick={openProfile} onContextMenu={menu}>
        <Avatar address={profile.avatarUrl} seed={senderId} name={name} />
      </button>
    ),
    name: (
      <span>
        <button type="button" className="sender-name" onClick={openProfile} onContextMenu={menu}>
          {name}
        </button>
        {time}
      </span>
    ),
  };
}
