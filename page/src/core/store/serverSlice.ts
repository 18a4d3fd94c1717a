// Per-server structure and standing: channels, members, roles, permissions and the
// server-scoped preferences.
import { writeCache } from "../cache/kvCache";
import { normalizeRoleDisplay, withoutMember } from "./helpers";
import { CACHE_KEYS, writeJson } from "./persisted";
import { change, mapOne, merged, putKey, type Slice } from "./sliceTools";
import type {
  Channel,
  ChannelGroup,
  CustomEmoji,
  CustomEmojiSet,
  Member,
  MemberModeration,
  MemberRole,
  MyRole,
  Role,
  ServerCache,
  ServerEntryLike,
  ServerUpdateStatus,
} from "./types";

export interface ServerSlice {
  activeServerUrl: string | null;
  cache: Record<string, ServerCache>;
  members: Record<string, Member[]>;
  serverUpdateStatus: Record<string, ServerUpdateStatus>;
  collapsedGroupIds: Record<string, string[]>;
  profileVersions: Record<string, number>;
  customEmojis: Record<string, CustomEmojiSet>;
  joinRequestCounts: Record<string, number>;
  myPermissions: Record<string, string[]>;
  myRole: Record<string, MyRole>;
  pushRegisteredPairs: Record<string, true>;
  roles: Record<string, Role[]>;

  setActiveServerUrl(url: string | null): void;
  setActiveServer(server: ServerEntryLike): void;
  setChannels(server: string, channels: Channel[]): void;
  setChannelGroups(server: string, groups: ChannelGroup[]): void;
  setVoiceParticipants(server: string, channelId: string, identities: string[]): void;
  setVoiceMuteState(server: string, channelId: string, muted: boolean, deafened: boolean): void;
  setGifEnabled(server: string, enabled: boolean): void;
  setShowDeletedMessages(server: string, show: boolean): void;
  setMembers(server: string, members: Member[]): void;
  appendMember(server: string, member: Member): void;
  removeMember(server: string, publicKey: string): void;
  setMemberCustomRoles(server: string, publicKey: string, roles: MemberRole[]): void;
  setMemberNickname(server: string, publicKey: string, nickname: string | null): void;
  patchMemberProfile(server: string, publicKey: string, profile: { username?: string; avatarUrl?: string | null }): void;
  patchMemberModeration(server: string, publicKey: string, fields: Partial<MemberModeration>): void;
  setServerUpdateStatus(server: string, status: ServerUpdateStatus): void;
  toggleGroupCollapsed(server: string, groupId: string): void;
  bumpProfileVersion(publicKey: string): void;
  setCustomEmojis(server: string, version: CustomEmojiSet["version"], list: CustomEmoji[]): void;
  setJoinRequestCount(server: string, count: number): void;
  setMyPermissions(server: string, permissions: string[]): void;
  setMyRole(server: string, role: MyRole): void;
  setPushRegistered(server: string, endpoint: string): void;
  setRoles(server: string, roles: Role[]): void;
}

const MODERATION_FIELDS = ["voiceBanned", "chatBanned", "timedOut", "timeoutUntil", "serverMuted", "serverDeafened"] as const;

export const createServerSlice =
  (initial: Pick<ServerSlice, "activeServerUrl" | "collapsedGroupIds" | "customEmojis">): Slice<ServerSlice> =>
  (set, get) => {
    const patchCache = (server: string, update: (entry: ServerCache) => ServerCache) =>
      set((s) => {
        const entry = s.cache[server] ?? {};
        const next = update(entry);
        return next === entry && Object.hasOwn(s.cache, server) ? s : { cache: { ...s.cache, [server]: next } };
      });

    const patchMembers = (server: string, update: (list: Member[]) => Member[]) =>
      set((s) => {
        const list = s.members[server];
        if (!list) return s;
        return change(s, "members", putKey(s.members, server, update(list)));
      });

    const patchMember = (server: string, publicKey: string, update: (member: Member) => Member) =>
      patchMembers(server, (list) => mapOne(list, (member) => member.publicKey === publicKey, update));

    const setActiveServerUrl = (url: string | null) => {
      set((s) => change(s, "activeServerUrl", url || null));
      writeCache(CACHE_KEYS.activeServerUrl, url ?? "");
    };

    return {
      ...initial,
      cache: {},
      members: {},
      serverUpdateStatus: {},
      profileVersions: {},
      joinRequestCounts: {},
      myPermissions: {},
      myRole: {},
      pushRegisteredPairs: {},
      roles: {},

      setActiveServerUrl,
      setActiveServer: (server) => setActiveServerUrl(server.url),

      setChannels: (server, channels) => patchCache(server, (e) => merged(e, { channels })),
      setChannelGroups: (server, channelGroups) => patchCache(server, (e) => merged(e, { channelGroups })),
      setVoiceParticipants: (server, channelId, identities) =>
        patchCache(server, (e) => {
          const sorted = [...identities].sort((a, b) => a.localeCompare(b));
          const old = e.voiceParticipants?.[channelId];
          if (old && old.length === sorted.length && old.every((id, i) => id === sorted[i])) return e;
          return { ...e, voiceParticipants: { ...e.voiceParticipants, [channelId]: sorted } };
        }),
      setVoiceMuteState: (server, channelId, muted, deafened) =>
        patchCache(server, (e) => {
          const old = e.voiceMuteState?.[channelId];
          if (old && old.muted === muted && old.deafened === deafened) return e;
          return { ...e, voiceMuteState: { ...e.voiceMuteState, [channelId]: { muted, deafened } } };
        }),
      setGifEnabled: (server, gifEnabled) => patchCache(server, (e) => merged(e, { gifEnabled })),
      setShowDeletedMessages: (server, showDeletedMessages) =>
        patchCache(server, (e) => merged(e, { showDeletedMessages })),

      setMembers: (server, list) => set((s) => change(s, "members", putKey(s.members, server, list))),
      appendMember: (server, member) =>
        set((s) => {
          const list = s.members[server] ?? [];
          if (list.some((m) => m.publicKey === member.publicKey)) return s;
          return { members: { ...s.members, [server]: [...list, member] } };
        }),
      removeMember: (server, publicKey) => patchMembers(server, (list) => withoutMember(list, publicKey) ?? list),
      setMemberCustomRoles: (server, publicKey, customRoles) =>
        patchMember(server, publicKey, (m) => merged(m, { customRoles })),
      setMemberNickname: (server, publicKey, nickname) => patchMember(server, publicKey, (m) => merged(m, { nickname })),
      patchMemberProfile: (server, publicKey, profile) =>
        patchMember(server, publicKey, (m) => {
          let next = m;
          if (profile.username !== undefined) next = merged(next, { username: profile.username });
          if (profile.avatarUrl === null) {
            if (Object.hasOwn(next, "avatarUrl")) {
              next = { ...next };
              delete next.avatarUrl;
            }
          } else if (profile.avatarUrl !== undefined) next = merged(next, { avatarUrl: profile.avatarUrl });
          return next;
        }),
      patchMemberModeration: (server, publicKey, fields) =>
        patchMember(server, publicKey, (m) => {
          const picked: Partial<MemberModeration> = {};
          for (const key of MODERATION_FIELDS) {
            if (fields[key] !== undefined) (picked as Record<string, unknown>)[key] = fields[key];
          }
          return merged(m, picked);
        }),

      setServerUpdateStatus: (server, status) =>
        set((s) => {
          const old = s.serverUpdateStatus[server];
          if (old && old.updating === status.updating && old.doneVersion === status.doneVersion) return s;
          return { serverUpdateStatus: { ...s.serverUpdateStatus, [server]: { ...status } } };
        }),

      toggleGroupCollapsed: (server, groupId) => {
        set((s) => {
          const ids = s.collapsedGroupIds[server] ?? [];
          const nextIds = ids.includes(groupId) ? ids.filter((id) => id !== groupId) : [...ids, groupId];
          return { collapsedGroupIds: { ...s.collapsedGroupIds, [server]: nextIds } };
        });
        writeJson(CACHE_KEYS.collapsedGroupIds, get().collapsedGroupIds);
      },

      bumpProfileVersion: (publicKey) =>
        set((s) => ({ profileVersions: { ...s.profileVersions, [publicKey]: (s.profileVersions[publicKey] ?? 0) + 1 } })),

      setCustomEmojis: (server, version, list) => {
        set((s) => ({ customEmojis: { ...s.customEmojis, [server]: { version, list } } }));
        writeJson(CACHE_KEYS.customEmojis, get().customEmojis);
      },

      setJoinRequestCount: (server, count) =>
        set((s) => change(s, "joinRequestCounts", putKey(s.joinRequestCounts, server, count))),
      setMyPermissions: (server, permissions) =>
        set((s) => change(s, "myPermissions", putKey(s.myPermissions, server, permissions))),
      setMyRole: (server, role) => set((s) => change(s, "myRole", putKey(s.myRole, server, role))),
      setPushRegistered: (server, endpoint) =>
        set((s) => change(s, "pushRegisteredPairs", putKey(s.pushRegisteredPairs, `${server}|${endpoint}`, true as const))),
      setRoles: (server, roles) =>
        set((s) =>
          change(
            s,
            "roles",
            putKey(
              s.roles,
              server,
              roles.map((role) => ({
                id: role.id,
                name: role.name,
                color: role.color,
                isBuiltIn: role.isBuiltIn,
                display: normalizeRoleDisplay(role.display),
              })),
            ),
          ),
        ),
    };
  };

