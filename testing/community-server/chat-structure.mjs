// The server's structure: channels and groups, members and roles, presence, voice state,
// permissions, read state, custom emoji, settings, joining and leaving. Tests reach it as
// `server.chat`; other families call `shared.structure` at request time.
import { generateKeyPairSync, sign } from "node:crypto";
import { defineFamily } from "./families.mjs";
import { createModel } from "./structure/model.mjs";
import { createBroadcast, viewersOf } from "./structure/events.mjs";
import { registerChannelRoutes } from "./structure/channelRoutes.mjs";
import { registerMemberRoutes } from "./structure/memberRoutes.mjs";
import { createJoinRoutes } from "./structure/joinRoutes.mjs";
import { auditLog } from "./admin-extra/audit.mjs";

defineFamily("chat", ({ router, users, auth, realtime, now, shared, baseUrl, onSocketOpen, onSocketClose }) => {
  const model = createModel({ now });
  const broadcast = createBroadcast(model, realtime);
  const audit = auditLog(shared, now);
  const joins = createJoinRoutes({ model, broadcast, users, now, audit });
  joins.register(router);
  registerChannelRoutes(router, { model, broadcast, now, audit });
  const { statusChanged } = registerMemberRoutes(router, { model, broadcast, users });

  onSocketOpen((key) => {
    const before = model.statusOf(key);
    model.online.set(key, (model.online.get(key) ?? 0) + 1);
    if (model.members.has(key) && model.statusOf(key) !== before) statusChanged(key);
  });
  onSocketClose((key) => {
    const left = (model.online.get(key) ?? 1) - 1;
    if (left > 0) model.online.set(key, left);
    else model.online.delete(key);
    if (left <= 0 && model.members.has(key)) statusChanged(key);
  });

  // A message that another family stored: raises the unread state of everyone else who can see it.
  function noteMessage({ channelId, senderId, mentionedPublicKeys = [] }) {
    const channel = model.liveChannel(String(channelId));
    if (!channel) return;
    for (const key of model.members.keys()) {
      if (key === senderId || !model.canSee(key, channel)) continue;
      const map = model.readStateOf(key);
      const old = map.get(channel.id) ?? { unread: false, mentionCount: 0 };
      map.set(channel.id, { unread: true, mentionCount: old.mentionCount + (mentionedPublicKeys.includes(key) ? 1 : 0) });
    }
  }

  shared.structure = {
    // The state itself, for the families that administer it (settings, logs, access).
    model,
    isMember: (key) => model.members.has(key),
    member: (key) => {
      const member = model.members.get(key);
      return member ? model.memberView(member) : null;
    },
    channel: (id) => {
      const channel = model.liveChannel(String(id));
      return channel ? model.channelView(channel.createdBy ?? "", channel) : null;
    },
    encryptionKeyOf: (key) => model.members.get(key)?.encryptionPublicKey ?? null,
    canSee: (key, id) => model.canSee(key, model.liveChannel(String(id))),
    // "full", "react", "view", or null when the key cannot see the channel.
    accessOf: (key, id) => model.accessOf(key, model.liveChannel(String(id))),
    hasPermission: model.hasPermission,
    encryptionKeyOf: (key) => model.members.get(key)?.encryptionPublicKey ?? null,
    // Sends a frame to every member who can see the channel.
    toChannel(id, frame) {
      const channel = model.liveChannel(String(id));
      if (channel) broadcast.channel(channel, () => frame);
    },
    toMembers: (frame, except) => broadcast.all(frame, except),
    noteMessage,
    // The administration family changes members, roles and settings in place.
    model,
    broadcast,
    removeMember: joins.removeMember,
  };

  // Another user of this server, driven by a test: its own key, token and signed requests.
  function createUser({ username = "second-user", role = "member", join = true } = {}) {
    const { publicKey: pub, privateKey } = generateKeyPairSync("ed25519");
    const publicKey = pub.export({ format: "jwk" }).x;
    const token = auth.issueToken(publicKey);
    users.ensure(publicKey);
    if (join) joins.admit(publicKey, { username, pfp: null }, role);
    return {
      publicKey,
      token,
      sign: (text) => sign(null, Buffer.from(text, "utf8"), privateKey).toString("base64url"),
      async call(method, path, body) {
        const response = await fetch(baseUrl() + path, {
          method,
          headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
          body: body === undefined ? undefined : JSON.stringify(body),
        });
        const text = await response.text();
        return { status: response.status, body: text ? JSON.parse(text) : null };
      },
    };
  }

  const controls = {
    ownerToken: joins.ownerToken,
    model,
    createUser,
    /** Makes `key` the owner without the token step (for tests that start as a member). */
    setOwner(key, profile = {}) {
      model.ownerKey = key;
      if (!model.members.has(key)) joins.admit(key, profile, "owner");
      else model.members.get(key).role = "owner";
    },
    /** Makes `key` a plain member without the join step. */
    admitMember(key, profile = {}) {
      if (!model.members.has(key)) joins.admit(key, profile, "member");
    },
    setRequireApproval(flag) {
      model.settings.requireApproval = flag;
    },
    setSettings(fields) {
      Object.assign(model.settings, fields);
    },
    approve: joins.approve,
    deny: joins.deny,
    kick(key) {
      if (joins.removeMember(key)) broadcast.to(key, { type: "KICKED" });
    },
    ban(key, reason = "") {
      model.banned.set(key, { publicKey: key, username: model.members.get(key)?.username, ...(reason ? { banReason: reason } : {}) });
      if (joins.removeMember(key)) broadcast.to(key, { type: "BANNED" });
    },
    setPermissions(role, permissions) {
      model.builtIn[role] = [...permissions];
    },
    setStatus(key, status) {
      model.presence.set(key, status);
      statusChanged(key);
    },
    /** Gives `key` a level ("full", "react", "view") on a channel, or takes its access away (null). */
    setChannelAccess(channelId, key, level) {
      const channel = model.liveChannel(channelId);
      if (!channel) throw new Error(`no channel ${channelId}`);
      const could = model.canSee(key, channel);
      if (level === null) {
        channel.allowed.delete(key);
        channel.access.delete(key);
      } else {
        channel.allowed.add(key);
        channel.access.set(key, level);
      }
      if (could && !model.canSee(key, channel)) broadcast.to(key, { type: "CHANNEL_ACCESS_REVOKED", channelId: channel.id });
      else if (model.canSee(key, channel)) {
        broadcast.to(key, { type: "CHANNEL_ACCESS_GRANTED", channel: model.channelView(key, channel) });
      }
    },
    addEmoji(name, url) {
      model.emoji.list.push({ id: model.newId("e"), name, url });
      model.emoji.version += 1;
      broadcast.all({ type: "EMOJIS_UPDATED" });
    },
    setRoles(roles) {
      model.roles.splice(0, model.roles.length, ...roles.map((role) => ({ display: "none", permissions: [], ...role })));
      broadcast.all({ type: "ROLES_UPDATED", roles: model.roles.map(model.roleView) });
    },
    setMemberRoles(key, roleIds) {
      const member = model.members.get(key);
      if (!member) throw new Error("not a member");
      member.customRoles = [...roleIds];
      broadcast.all({ type: "MEMBER_ROLES_UPDATED", publicKey: key, customRoles: model.memberView(member).customRoles });
    },
    setVoice(channelId, participants, { muted = [], deafened = [] } = {}) {
      const channel = model.liveChannel(channelId);
      const entry = model.voiceOf(channelId);
      entry.participants = new Set(participants);
      entry.muted = new Set(muted);
      entry.deafened = new Set(deafened);
      if (channel) broadcast.channel(channel, () => ({ type: "VOICE_STATE", channelId, ...model.voiceView(entry) }));
    },
    noteMessage,
    viewersOf: (channelId) => viewersOf(model, model.liveChannel(channelId)),
  };
  return controls;
});
