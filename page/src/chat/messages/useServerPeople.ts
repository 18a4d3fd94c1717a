// The server's people and names a message view renders with: members, roles, bots and custom
// emoji, and the user's own role names (mentions of them highlight a message).
import { useMemo } from "react";
import { useAppStore, type CustomEmoji, type Member } from "../../core/store/appStore";
import type { ComposerBot } from "../composer";
import { useIntegrationsStore } from "../../core/integrations/integrationsStore";
import type { NamedRole } from "./content/tokenize";
import type { BotInfo } from "./renderContext";

const NO_MEMBERS: Member[] = [];
const NO_EMOJI: CustomEmoji[] = [];

function botsOf(data: unknown): BotInfo[] {
  const bots = (data as { bots?: unknown })?.bots;
  if (!Array.isArray(bots)) return [];
  return bots.flatMap((bot) => {
    const { id, name, avatar, enabled } = (bot ?? {}) as Record<string, unknown>;
    if (typeof id !== "string" || typeof name !== "string" || name === "" || enabled === false) return [];
    return [{ id, name, avatarUrl: typeof avatar === "string" && avatar ? avatar : null }];
  });
}

function composerBotsOf(data: unknown): ComposerBot[] {
  const bots = (data as { bots?: unknown })?.bots;
  if (!Array.isArray(bots)) return [];
  return bots.flatMap((bot) => {
    const { id, name, enabled, grants } = (bot ?? {}) as Record<string, unknown>;
    if (typeof id !== "string" || typeof name !== "string" || name === "") return [];
    const list = Array.isArray(grants)
      ? grants.flatMap((grant) => {
          const { channelId, level } = (grant ?? {}) as Record<string, unknown>;
          if (typeof channelId !== "string" && typeof channelId !== "number") return [];
          return [{ channelId: String(channelId), level: level === "read" || level === "write" ? level : "addressed" }];
        })
      : [];
    return [{ id, name, enabled: enabled !== false, grants: list }];
  });
}

export interface ServerPeople {
  members: ReadonlyMap<string, Member>;
  memberList: readonly Member[];
  roles: readonly NamedRole[];
  bots: readonly BotInfo[];
  composerBots: readonly ComposerBot[];
  customEmoji: ReadonlyMap<string, CustomEmoji>;
  ownRoleNames: ReadonlySet<string>;
}

export function useServerPeople(serverUrl: string, selfKey: string): ServerPeople {
  const memberList = useAppStore((s) => s.members[serverUrl] ?? NO_MEMBERS);
  const storedRoles = useAppStore((s) => s.roles[serverUrl]);
  const myRole = useAppStore((s) => s.myRole[serverUrl]);
  const emojiList = useAppStore((s) => s.customEmojis[serverUrl]?.list ?? NO_EMOJI);
  const integrations = useIntegrationsStore((s) => s.byServer[serverUrl]?.data);

  const members = useMemo(() => new Map(memberList.map((m) => [m.publicKey, m])), [memberList]);
  const roles = useMemo<NamedRole[]>(
    () => (storedRoles ?? []).map((role) => ({ id: String(role.id), name: role.name, color: role.color })),
    [storedRoles],
  );
  const bots = useMemo(() => botsOf(integrations), [integrations]);
  const composerBots = useMemo(() => composerBotsOf(integrations), [integrations]);
  const customEmoji = useMemo(() => new Map(emojiList.map((emoji) => [emoji.name, emoji])), [emojiList]);
  const own = members.get(selfKey);
  const ownRoleNames = useMemo(() => {
    const names = new Set<string>();
    if (myRole) names.add(myRole.toLowerCase());
    for (const role of own?.customRoles ?? []) if (role?.name) names.add(role.name.toLowerCase());
    return names;
  }, [myRole, own?.customRoles]);

  return useMemo(
    () => ({ members, memberList, roles, bots, composerBots, customEmoji, ownRoleNames }),
    [members, memberList, roles, bots, composerBots, customEmoji, ownRoleNames],
  );
}
