// The server's structure in memory: members and their roles, channels and groups with their
// access, presence, voice state, read state, custom emoji and settings. Pure state and views;
// the routes and events live in their own modules.

export const PERMISSIONS = [
  "kick_members",
  "ban_members",
  "create_channel",
  "delete_channel",
  "rename_channel",
  "manage_channel_groups",
  "delete_any_message",
  "manage_roles",
  "manage_default_roles",
  "manage_emojis",
  "manage_server",
  "view_join_requests",
  "approve_members",
  "update_server",
  "moderate_voice",
  "moderate_chat",
  "moderate_timeout",
  "view_audit_log",
  "access_log_browser",
  "manage_webhooks",
  "manage_bots",
  "create_events",
  "remove_banners",
  "create_private_text_channel",
  "create_private_voice_channel",
  "manage_channel_access",
];

const CHANNEL_TYPES = ["text", "voice", "canvas", "embed", "watch"];
const ACCESS_LEVELS = ["full", "react", "view"];
export const PRESENCE_STATUSES = ["online", "away", "do_not_disturb", "offline", "invisible"];

export function createModel({ now }) {
  let nextId = 1;
  const newId = (prefix) => `${prefix}${nextId++}`;

  const settings = {
    name: "Test Server",
    gifEnabled: false,
    showDeletedMessages: false,
    requireApproval: false,
    notifyAllMessagesDefault: false,
    activityEnabled: false,
    retainRolesOnRejoin: false,
    dmsDisabled: false,
    serverMessagesChannelId: null,
    eventsChannelId: null,
    botsEnabled: false,
  };
  const builtIn = {
    owner: [...PERMISSIONS],
    admin: PERMISSIONS.filter((id) => id !== "update_server"),
    member: [],
  };
  let ownerKey = null;
  const members = new Map(); // key → member record
  const pending = new Map(); // key → request record
  const banned = new Map(); // key → { publicKey, username, banReason?, banExpiresAt? }
  const denied = new Set();
  const roles = []; // custom roles: { id, name, color, display, permissions }
  const defaultRoleIds = []; // the custom roles every newly admitted member gets
  const retained = new Map(); // key → { role, customRoles } of a member who left, kept for a rejoin
  const groups = []; // { id, name, position, deletedAt }
  const channels = []; // { id, name, type, position, groupId, visibility, description, createdBy, deletedAt, allowed, access }
  const presence = new Map(); // key → chosen status
  const online = new Map(); // key → open socket count
  const voice = new Map(); // channel id → { participants: Set, muted: Set, deafened: Set }
  const readState = new Map(); // key → Map(channel id → { unread, mentionCount })
  const emoji = { version: 1, list: [] };
  const notificationPrefs = new Map(); // key → { allMessages, channels }: the member's own choices

  const isStaff = (key) => {
    const role = members.get(key)?.role;
    return role === "owner" || role === "admin";
  };

  function permissionsOf(key) {
    const member = members.get(key);
    if (!member) return [];
    const held = new Set(builtIn[member.role] ?? []);
    for (const roleId of member.customRoles) {
      for (const id of roles.find((role) => role.id === roleId)?.permissions ?? []) held.add(id);
    }
    return PERMISSIONS.filter((id) => held.has(id));
  }

  const hasPermission = (key, permission) => permissionsOf(key).includes(permission);

  // A timed restriction holds until its time; a permanent one (no time) until it is lifted.
  const holds = (flag, until) => flag === true && (until === null || until === undefined || Date.parse(until) > now());

  /** The ban of `key` while it lasts; an expired one is dropped. */
  function liveBan(key) {
    const ban = banned.get(key);
    if (!ban) return null;
    if (ban.banExpiresAt && Date.parse(ban.banExpiresAt) <= now()) {
      banned.delete(key);
      return null;
    }
    return ban;
  }

  const liveChannel = (id) => channels.find((channel) => channel.id === id && !channel.deletedAt) ?? null;
  const liveGroup = (id) => groups.find((group) => group.id === id && !group.deletedAt) ?? null;

  function canSee(key, channel) {
    if (!members.has(key) || !channel || channel.deletedAt) return false;
    if (channel.visibility !== "private") return true;
    return isStaff(key) || channel.createdBy === key || channel.allowed.has(key) || hasPermission(key, "manage_channel_access");
  }

  function accessOf(key, channel) {
    if (!canSee(key, channel)) return null;
    if (isStaff(key)) return "full";
    return channel.access.get(key) ?? channel.defaultAccess;
  }

  function channelView(key, channel) {
    return {
      id: channel.id,
      name: channel.name,
      type: channel.type,
      position: channel.position,
      groupId: channel.groupId,
      access: accessOf(key, channel) ?? "view",
      visibility: channel.visibility,
      description: channel.description,
      createdBy: channel.createdBy,
    };
  }

  const groupView = (group) => ({ id: group.id, name: group.name, position: group.position });

  function memberView(member) {
    const timedOut = holds(member.timedOut, member.timeoutUntil);
    return {
      publicKey: member.publicKey,
      username: member.username,
      pfp: member.pfp,
      role: member.role,
      joinedAt: member.joinedAt,
      nickname: member.nickname,
      customRoles: member.customRoles
        .map((id) => roles.find((role) => role.id === id))
        .filter(Boolean)
        .map((role) => ({ id: role.id, name: role.name, color: role.color })),
      voiceBanned: holds(member.voiceBanned, member.voiceBanUntil),
      chatBanned: holds(member.chatBanned, member.chatBanUntil),
      timedOut,
      timeoutUntil: timedOut ? member.timeoutUntil : null,
      serverMuted: member.serverMuted,
      serverDeafened: member.serverDeafened,
    };
  }

  // `position` is the rank the permission standing's highestRolePosition counts in.
  const roleView = (role) => ({
    id: role.id,
    name: role.name,
    color: role.color,
    isBuiltIn: false,
    display: role.display,
    permissions: [...role.permissions],
    position: roles.indexOf(role),
  });

  function statusOf(key) {
    const chosen = presence.get(key) ?? "online";
    if (!online.get(key)) return "offline";
    return chosen === "offline" ? "offline" : chosen;
  }

  function addMember(key, profile, role = "member") {
    const member = {
      publicKey: key,
      username: profile.username || `user-${key.slice(0, 6)}`,
      pfp: profile.pfp ?? null,
      encryptionPublicKey: profile.encryptionPublicKey ?? null,
      role,
      joinedAt: Math.floor(now() / 1000),
      nickname: null,
      customRoles: [],
      voiceBanned: false,
      voiceBanUntil: null,
      chatBanned: false,
      chatBanUntil: null,
      timedOut: false,
      timeoutUntil: null,
      serverMuted: false,
      serverDeafened: false,
    };
    members.set(key, member);
    pending.delete(key);
    return member;
  }

  function createChannel({ name, type = "text", groupId = null, visibility = "public", description = "", createdBy = null }) {
    if (typeof name !== "string" || !name.trim()) throw new Error("Channel name is required");
    if (!CHANNEL_TYPES.includes(type)) throw new Error("Unknown channel type");
    const inGroup = channels.filter((channel) => channel.groupId === groupId && !channel.deletedAt);
    const channel = {
      id: newId("c"),
      name: name.trim(),
      type,
      position: inGroup.length,
      groupId,
      visibility: visibility === "private" ? "private" : "public",
      description: typeof description === "string" ? description : "",
      createdBy,
      deletedAt: null,
      allowed: new Set(),
      access: new Map(),
      defaultAccess: "full",
    };
    channels.push(channel);
    return channel;
  }

  function createGroup(name) {
    if (typeof name !== "string" || !name.trim()) throw new Error("Group name is required");
    const group = { id: newId("g"), name: name.trim(), position: groups.filter((g) => !g.deletedAt).length, deletedAt: null };
    groups.push(group);
    return group;
  }

  function voiceOf(channelId) {
    let entry = voice.get(channelId);
    if (!entry) {
      entry = { participants: new Set(), muted: new Set(), deafened: new Set() };
      voice.set(channelId, entry);
    }
    return entry;
  }

  const voiceView = (entry) => ({
    participants: [...entry.participants],
    mutedIdentities: [...entry.muted],
    deafenedIdentities: [...entry.deafened],
  });

  function readStateOf(key) {
    let map = readState.get(key);
    if (!map) {
      map = new Map();
      readState.set(key, map);
    }
    return map;
  }

  // The starting layout every fresh server has: one group with a text and a voice channel.
  const starter = createGroup("Text Channels");
  createChannel({ name: "general", type: "text", groupId: starter.id });
  const voiceGroup = createGroup("Voice Channels");
  createChannel({ name: "Lounge", type: "voice", groupId: voiceGroup.id });

  return {
    settings,
    builtIn,
    members,
    pending,
    banned,
    liveBan,
    denied,
    roles,
    defaultRoleIds,
    retained,
    groups,
    channels,
    presence,
    online,
    voice,
    emoji,
    notificationPrefs,
    newId,
    get ownerKey() {
      return ownerKey;
    },
    set ownerKey(key) {
      ownerKey = key;
    },
    ACCESS_LEVELS,
    CHANNEL_TYPES,
    isStaff,
    permissionsOf,
    hasPermission,
    liveChannel,
    liveGroup,
    canSee,
    accessOf,
    channelView,
    groupView,
    memberView,
    roleView,
    statusOf,
    addMember,
    createChannel,
    createGroup,
    voiceOf,
    voiceView,
    readStateOf,
  };
}
