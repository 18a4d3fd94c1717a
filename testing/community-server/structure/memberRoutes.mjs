// Members, presence and status, own permissions, profile, voice state, custom emoji, the
// server's settings and root, and notification preferences.
import { HttpError } from "../http.mjs";
import { PRESENCE_STATUSES } from "./model.mjs";
import { requireChannel, requireMember } from "./guards.mjs";

const LEVELS = ["all", "mentions", "muted"];
const CHOOSABLE = ["online", "away", "do_not_disturb", "offline"];

export function registerMemberRoutes(router, { model, broadcast, users }) {
  const statusChanged = (key) => broadcast.all({ type: "STATUS_CHANGED", publicKey: key, status: model.statusOf(key) });

  router.add(
    "GET",
    "/",
    async () => [200, { name: model.settings.name, gifEnabled: model.settings.gifEnabled, version: "test" }],
    { auth: false },
  );

  router.add("GET", "/server-settings", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const { name, showDeletedMessages, requireApproval } = model.settings;
    return [200, { name, showDeletedMessages, requireApproval, serverVersion: "test", ...model.adminSettingsView?.() }];
  });

  router.add("GET", "/members", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, [...model.members.values()].map(model.memberView)];
  });

  router.add("GET", "/me/permissions", async ({ publicKey }) => {
    const member = requireMember(model, publicKey);
    const positions = member.customRoles.map((id) => model.roles.findIndex((role) => role.id === id)).filter((i) => i >= 0);
    return [
      200,
      {
        role: member.role,
        permissions: model.permissionsOf(publicKey),
        highestRolePosition: positions.length ? Math.min(...positions) : null,
      },
    ];
  });

  router.add("GET", "/roles", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, model.roles.map(model.roleView)];
  });

  router.add("GET", "/presence", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const answer = {};
    for (const key of model.members.keys()) answer[key] = model.statusOf(key);
    return [200, answer];
  });

  router.add("GET", "/me/status", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, { status: model.presence.get(publicKey) ?? "online" }];
  });

  router.add("PUT", "/me/status", async ({ publicKey, body }) => {
    requireMember(model, publicKey);
    if (!CHOOSABLE.includes(body.status)) throw new HttpError(400, "Unknown status");
    model.presence.set(publicKey, body.status);
    statusChanged(publicKey);
    return [200, { ok: true }];
  });

  router.add("PATCH", "/profile", async ({ publicKey, body }) => {
    const member = requireMember(model, publicKey);
    const frame = { type: "PROFILE_UPDATED", publicKey };
    if (typeof body.username === "string" && body.username.trim()) {
      member.username = body.username.trim().slice(0, 32);
      frame.username = member.username;
    }
    if (typeof body.pfp === "string" || body.pfp === null) {
      member.pfp = body.pfp;
      frame.pfp = body.pfp;
    }
    if (typeof body.encryptionPublicKey === "string") member.encryptionPublicKey = body.encryptionPublicKey;
    const user = users.ensure(publicKey);
    users.set(publicKey, { ...user, username: member.username, pfp: member.pfp });
    if (frame.username !== undefined || frame.pfp !== undefined) broadcast.all(frame);
    return [200, { ok: true }];
  });

  router.add("PATCH", "/members/nickname", async ({ publicKey, body }) => {
    const member = requireMember(model, publicKey);
    if (typeof body.nickname !== "string" || body.nickname.length > 32) throw new HttpError(400, "Invalid nickname");
    member.nickname = body.nickname.trim() || null;
    broadcast.all({ type: "PROFILE_UPDATED", publicKey, nickname: member.nickname ?? "" });
    return [200, { ok: true }];
  });

  router.add("GET", "/voice-state", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const answer = {};
    for (const [id, entry] of model.voice) {
      const channel = model.liveChannel(id);
      if (channel && model.canSee(publicKey, channel)) answer[id] = model.voiceView(entry);
    }
    return [200, answer];
  });

  const announceVoice = (channel) =>
    broadcast.channel(channel, () => ({ type: "VOICE_STATE", channelId: channel.id, ...model.voiceView(model.voiceOf(channel.id)) }));

  router.add("POST", "/voice-state", async ({ publicKey, body }) => {
    requireMember(model, publicKey);
    const channel = requireChannel(model, publicKey, String(body.channelId ?? ""));
    // Participants are room identities: the members' display names (nickname, else user name).
    const list = Array.isArray(body.participants) ? body.participants.filter((k) => typeof k === "string") : [];
    const names = new Set([...model.members.values()].map((m) => m.nickname || m.username));
    const entry = model.voiceOf(channel.id);
    entry.participants = new Set(list.filter((name) => names.has(name)));
    announceVoice(channel);
    return [200, { ok: true }];
  });

  router.add("POST", "/voice-state/leave-all", async ({ publicKey }) => {
    requireMember(model, publicKey);
    for (const [id, entry] of model.voice) {
      const member = model.members.get(publicKey);
      if (!member || !entry.participants.delete(member.nickname || member.username)) continue;
      const channel = model.liveChannel(id);
      if (channel) announceVoice(channel);
    }
    return [200, { ok: true }];
  });

  router.add("GET", "/emojis", async ({ publicKey, url }) => {
    requireMember(model, publicKey);
    if (url.searchParams.get("v") === String(model.emoji.version)) return [200, { upToDate: true }];
    return [200, { version: model.emoji.version, emojis: model.emoji.list.map((e) => ({ ...e })) }];
  });

  // A member's own choices; the server's default is read at each answer, so a change of the
  // setting reaches everyone who has not chosen.
  const prefsOf = (key) => {
    let prefs = model.notificationPrefs.get(key);
    if (!prefs) {
      prefs = { allMessages: null, channels: {} };
      model.notificationPrefs.set(key, prefs);
    }
    return prefs;
  };

  router.add("GET", "/me/notification-prefs", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const prefs = prefsOf(publicKey);
    return [200, { serverDefaultAll: model.settings.notifyAllMessagesDefault === true, allMessages: prefs.allMessages, channels: { ...prefs.channels } }];
  });

  router.add("PUT", "/me/notification-prefs", async ({ publicKey, body }) => {
    requireMember(model, publicKey);
    if (body.allMessages !== null && typeof body.allMessages !== "boolean") throw new HttpError(400, "Invalid choice");
    prefsOf(publicKey).allMessages = body.allMessages;
    return [200, { ok: true }];
  });

  router.add("PUT", "/me/notification-prefs/channels/:id", async ({ publicKey, params, body }) => {
    requireMember(model, publicKey);
    requireChannel(model, publicKey, params.id);
    const prefs = prefsOf(publicKey);
    if (body.level === null) delete prefs.channels[params.id];
    else if (LEVELS.includes(body.level)) prefs.channels[params.id] = body.level;
    else throw new HttpError(400, "Unknown level");
    return [200, { ok: true }];
  });

  return {
    statusChanged,
    isPresence: (status) => PRESENCE_STATUSES.includes(status),
  };
}
