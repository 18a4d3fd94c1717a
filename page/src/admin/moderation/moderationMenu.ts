// Which moderation entries a viewer gets on a member, in menu order.
import type { PermissionId } from "../../core/permissions";
import type { Member } from "../../core/store/appStore";
import type { DirectActionKey, ModerationAction } from "./moderationActions";

export type ModerationEntry =
  | { kind: "profile"; label: "View Profile" }
  | { kind: "dialog"; label: string; dialog: "voiceKick" | "kick" | "ban" | ModerationAction["key"]; destructive: boolean }
  | { kind: "direct"; label: string; action: DirectActionKey; destructive: boolean };

export interface ModerationAbilities {
  mayRemove: boolean;
  mayModerate: boolean;
  voice: boolean;
  chat: boolean;
  timeout: boolean;
  kick: boolean;
  ban: boolean;
}

export function moderationAbilities(
  held: ReadonlySet<PermissionId>,
  target: { isSelf: boolean; isOwner: boolean },
): ModerationAbilities {
  const open = !target.isSelf && !target.isOwner;
  const has = (p: PermissionId) => held.has(p);
  const mayRemove = open && (has("kick_members") || has("ban_members"));
  const mayModerate = open && (has("moderate_voice") || has("moderate_chat") || has("moderate_timeout"));
  return {
    mayRemove,
    mayModerate,
    voice: mayModerate && has("moderate_voice"),
    chat: mayModerate && has("moderate_chat"),
    timeout: mayModerate && has("moderate_timeout"),
    kick: mayRemove && has("kick_members"),
    ban: mayRemove && has("ban_members"),
  };
}

/** The target's display name is in a voice channel's participant list of the server. */
export function isInVoice(member: Pick<Member, "nickname" | "username">, participants: Record<string, string[]> | undefined): boolean {
  const name = member.nickname || member.username;
  return Object.values(participants ?? {}).some((list) => list.includes(name));
}

export function moderationEntries(abilities: ModerationAbilities, member: Partial<Member>, inVoice: boolean): ModerationEntry[] {
  const entries: ModerationEntry[] = [{ kind: "profile", label: "View Profile" }];
  if (abilities.voice && inVoice) entries.push({ kind: "dialog", label: "Kick from Voice", dialog: "voiceKick", destructive: false });
  if (abilities.voice) {
    if (member.serverDeafened) {
      entries.push({ kind: "direct", label: "Remove Server Deafen", action: "serverUndeafen", destructive: false });
    } else {
      entries.push(
        member.serverMuted
          ? { kind: "direct", label: "Remove Server Mute", action: "serverUnmute", destructive: false }
          : { kind: "direct", label: "Server Mute", action: "serverMute", destructive: true },
        { kind: "direct", label: "Server Deafen", action: "serverDeafen", destructive: true },
      );
    }
    entries.push(
      member.voiceBanned
        ? { kind: "direct", label: "Unban from Voice", action: "voiceUnban", destructive: false }
        : { kind: "dialog", label: "Ban from Voice", dialog: "voiceBan", destructive: true },
    );
  }
  if (abilities.chat) {
    entries.push(
      member.chatBanned
        ? { kind: "direct", label: "Unban from Chat", action: "chatUnban", destructive: false }
        : { kind: "dialog", label: "Chat Ban", dialog: "chatBan", destructive: true },
    );
  }
  if (abilities.timeout) {
    entries.push(
      member.timedOut
        ? { kind: "direct", label: "Remove Timeout", action: "timeoutRemove", destructive: false }
        : { kind: "dialog", label: "Timeout", dialog: "timeout", destructive: true },
    );
  }
  if (abilities.kick) entries.push({ kind: "dialog", label: "Kick from Server", dialog: "kick", destructive: false });
  if (abilities.ban) entries.push({ kind: "dialog", label: "Ban from Server", dialog: "ban", destructive: true });
  return entries;
}
