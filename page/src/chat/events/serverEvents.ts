// What each real-time message of the loaded server does to the store. Everything the
// reducer cannot do itself (requests, identity changes, other stores) comes in as `deps`.
import type { SocketMessage } from "../../core/realtime";
import type { AppState, Channel, ChannelGroup, MemberRole } from "../../core/store/appStore";
import { normalizeRoleDisplay } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { sameId } from "../../core/channelRules";
import { joinedMember } from "../../core/memberRecords";

export interface EventDeps {
  serverUrl: string;
  myKey: string;
  store: { getState(): AppState };
  servers: () => readonly ServerEntry[];
  updateServer(id: string, fields: Partial<ServerEntry>): void;
  deleteServer(url: string): void;
  fetchGroups(): void;
  refreshPermissions(): void;
  reloadEmojis(): void;
  reloadIntegrations(): void;
  pollJoinRequests(): void;
  clearChannelCache(channelId: string): void;
  invalidateUser(publicKey: string): void;
  activity: {
    setSnapshot(activities: unknown, lines: unknown): void;
    setActivity(publicKey: string, activity: unknown, activities: unknown): void;
    dropPerson(publicKey: string): void;
  };
  holdsPermission(permission: string): boolean;
  onNewMessage(message: SocketMessage): void;
}

type Raw = Record<string, unknown>;
const isRecord = (value: unknown): value is Raw => typeof value === "object" && value !== null && !Array.isArray(value);
const hasId = (value: unknown): value is Raw & { id: unknown } => isRecord(value) && value.id !== undefined && value.id !== null;
const keyList = (value: unknown): string[] => (Array.isArray(value) ? value.filter((k): k is string => typeof k === "string") : []);
const text = (value: unknown): value is string => typeof value === "string";

function withMerged<T extends { id: unknown }>(list: readonly T[], partial: Raw): T[] {
  const index = list.findIndex((item) => sameId(item.id, partial.id));
  if (index < 0) return list as T[];
  const next = [...list];
  next[index] = { ...list[index]!, ...partial, id: list[index]!.id };
  return next;
}

const without = <T extends { id: unknown }>(list: readonly T[], id: unknown) => list.filter((item) => !sameId(item.id, id));

function customRolesOf(value: unknown): MemberRole[] {
  return (Array.isArray(value) ? value : [])
    .filter(isRecord)
    .map((role) => ({ id: String(role.id), name: String(role.name ?? ""), ...(text(role.color) ? { color: role.color } : {}) }));
}

export function applyServerEvent(message: SocketMessage, deps: EventDeps): void {
  const server = deps.serverUrl;
  const state = deps.store.getState();
  const channels = (): Channel[] => deps.store.getState().cache[server]?.channels ?? [];
  const groups = (): ChannelGroup[] => deps.store.getState().cache[server]?.channelGroups ?? [];

  switch (message.type) {
    case "CHANNEL_CREATED":
    case "CHANNEL_RESTORED": {
      const channel = message.channel;
      if (!hasId(channel) || channels().some((c) => sameId(c.id, channel.id))) return;
      state.setChannels(server, [...channels(), channel as unknown as Channel]);
      return;
    }
    case "CHANNEL_ACCESS_GRANTED": {
      const channel = message.channel;
      if (!hasId(channel)) return;
      state.setChannels(server, [...without(channels(), channel.id), channel as unknown as Channel]);
      deps.fetchGroups();
      return;
    }
    case "CHANNEL_ACCESS_REVOKED": {
      const id = message.channelId;
      if (id === undefined || id === null) return;
      state.setChannels(server, without(channels(), id));
      state.dropChannelState(server, String(id));
      deps.clearChannelCache(String(id));
      deps.fetchGroups();
      return;
    }
    case "CHANNEL_UPDATED":
      if (hasId(message.channel)) state.setChannels(server, withMerged(channels(), message.channel));
      return;
    case "CHANNEL_DELETED":
    case "CHANNEL_PURGED":
      if (channels().some((c) => sameId(c.id, message.channelId))) state.setChannels(server, without(channels(), message.channelId));
      return;
    case "CHANNEL_GROUP_CREATED":
    case "CHANNEL_GROUP_RESTORED": {
      const group = message.group;
      if (!hasId(group) || groups().some((g) => sameId(g.id, group.id))) return;
      state.setChannelGroups(server, [...groups(), group as unknown as ChannelGroup]);
      return;
    }
    case "CHANNEL_GROUP_UPDATED":
      if (hasId(message.group)) state.setChannelGroups(server, withMerged(groups(), message.group));
      return;
    case "CHANNEL_GROUP_DELETED":
    case "CHANNEL_GROUP_PURGED":
      if (groups().some((g) => sameId(g.id, message.groupId))) state.setChannelGroups(server, without(groups(), message.groupId));
      return;
    case "CHANNEL_ARRANGEMENT_UPDATED": {
      const groupParts = Array.isArray(message.groups) ? message.groups.filter(hasId) : [];
      const channelParts = Array.isArray(message.channels) ? message.channels.filter(hasId) : [];
      if (groupParts.length) state.setChannelGroups(server, groupParts.reduce<ChannelGroup[]>(withMerged, groups()));
      if (channelParts.length) state.setChannels(server, channelParts.reduce<Channel[]>(withMerged, channels()));
      return;
    }
    case "VOICE_STATE": {
      if (message.channelId === undefined || message.channelId === null) return;
      const participants = keyList(message.participants);
      const muted = keyList(message.mutedIdentities);
      const deafened = keyList(message.deafenedIdentities);
      state.setVoiceParticipants(server, String(message.channelId), participants);
      // Mute state is per person; a person is in one voice channel at a time.
      for (const identity of participants) {
        state.setVoiceMuteState(server, identity, muted.includes(identity), deafened.includes(identity));
      }
      return;
    }
    case "PROFILE_UPDATED": {
      const key = message.publicKey;
      if (!text(key)) return;
      deps.invalidateUser(key);
      state.bumpProfileVersion(key);
      const profile: { username?: string; avatarUrl?: string | null } = {};
      if (text(message.username)) profile.username = message.username;
      if ("pfp" in message) profile.avatarUrl = text(message.pfp) ? message.pfp : null;
      if (Object.keys(profile).length) state.patchMemberProfile(server, key, profile);
      if (text(message.nickname)) state.setMemberNickname(server, key, message.nickname);
      return;
    }
    case "MEMBER_ROLES_UPDATED": {
      const key = message.publicKey;
      if (!text(key)) return;
      state.setMemberCustomRoles(server, key, customRolesOf(message.customRoles));
      if (key === deps.myKey) deps.refreshPermissions();
      return;
    }
    case "JOIN_REQUESTS_CHANGED":
      if (deps.holdsPermission("view_join_requests")) deps.pollJoinRequests();
      return;
    case "ROLES_UPDATED":
      deps.refreshPermissions();
      if (Array.isArray(message.roles)) {
        state.setRoles(
          server,
          message.roles.filter(isRecord).map((role) => ({
            id: String(role.id),
            name: String(role.name ?? ""),
            color: text(role.color) ? role.color : "#5865f2",
            isBuiltIn: Boolean(role.isBuiltIn),
            display: normalizeRoleDisplay(role.display),
          })),
        );
      }
      return;
    case "KICKED": {
      state.setActiveServerUrl(null);
      const entry = deps.servers().find((s) => s.url === server);
      if (entry) deps.updateServer(entry.id, { kicked: true, pending: false });
      else deps.deleteServer(server);
      return;
    }
    case "BANNED":
      state.setActiveServerUrl(null);
      deps.deleteServer(server);
      return;
    case "MEMBER_JOINED":
      if (isRecord(message.member) && text(message.member.publicKey)) state.appendMember(server, joinedMember(message.member));
      return;
    case "MEMBER_REMOVED":
      if (text(message.publicKey)) state.removeMember(server, message.publicKey);
      return;
    case "PRESENCE_SNAPSHOT": {
      const presences: Record<string, string> = {};
      if (isRecord(message.presences)) {
        for (const [key, status] of Object.entries(message.presences)) if (text(status)) presences[key] = status;
      }
      state.setPresences(presences);
      const mobile: Record<string, true> = {};
      for (const key of keyList(message.mobile)) if (key) mobile[key] = true;
      state.setMobilePresenceMap(mobile);
      return;
    }
    case "STATUS_CHANGED":
      if (!text(message.publicKey) || !text(message.status)) return;
      state.setPresence(message.publicKey, message.status);
      if (message.status === "offline") {
        state.setMobilePresence(message.publicKey, false);
        deps.activity.dropPerson(message.publicKey);
      }
      return;
    case "PRESENCE_MOBILE":
      if (text(message.publicKey) && typeof message.mobile === "boolean") state.setMobilePresence(message.publicKey, message.mobile);
      return;
    case "ACTIVITY_SNAPSHOT":
      deps.activity.setSnapshot(message.activities, message.lines);
      return;
    case "ACTIVITY_CHANGED":
      if (text(message.publicKey)) deps.activity.setActivity(message.publicKey, message.activity, message.activities);
      return;
    case "INTEGRATIONS_CHANGED":
      deps.reloadIntegrations();
      return;
    case "EMOJIS_UPDATED":
      deps.reloadEmojis();
      return;
    case "NEW_MESSAGE":
      deps.onNewMessage(message);
      return;
    default:
      return;
  }
}
