// Server administration: settings and their change history, roles (saved as a whole list in
// rank order), giving and taking roles, the roles new members get, kicks, bans, voice and chat
// restrictions, timeouts, and the audit log. Tests reach it as `server.admin`.
import { defineFamily } from "./families.mjs";
import { HttpError } from "./http.mjs";
import { PERMISSIONS } from "./structure/model.mjs";
import { requireMember, requirePermission } from "./structure/guards.mjs";
import { auditLog, person as personOf } from "./admin-extra/audit.mjs";
import { newestFirstPage } from "./admin-extra/paging.mjs";

const AUDIT_PAGE = 50;
const TIMEOUT_MAX_MS = 28 * 86_400_000;

const SWITCHES = {
  notifyAllMessagesDefault: "notify_all_messages_default",
  activityEnabled: null,
  retainRolesOnRejoin: "retain_roles_on_rejoin",
  showDeletedMessages: "show_deleted_messages",
  dmsDisabled: "dms_disabled",
  botsEnabled: "bots_enabled",
};
const CHANNEL_SETTINGS = { serverMessagesChannelId: "server_messages_channel", eventsChannelId: "events_channel" };

// Timed restrictions: the member fields each sets (the flag and its end) and the permission it needs.
const TIMED = {
  "voice-ban": { field: "voiceBanned", until: "voiceBanUntil", permission: "moderate_voice", activity: "voice_ban" },
  "chat-ban": { field: "chatBanned", until: "chatBanUntil", permission: "moderate_chat", activity: "chat_ban" },
  timeout: { field: "timedOut", until: "timeoutUntil", permission: "moderate_timeout", activity: "timeout" },
};
const DIRECT = {
  "voice-unban": { permission: "moderate_voice", fields: { voiceBanned: false, voiceBanUntil: null }, activity: "voice_unban" },
  "chat-unban": { permission: "moderate_chat", fields: { chatBanned: false, chatBanUntil: null }, activity: "chat_unban" },
  "timeout-remove": { permission: "moderate_timeout", fields: { timedOut: false, timeoutUntil: null }, activity: "timeout_remove" },
  "server-mute": { permission: "moderate_voice", fields: { serverMuted: true }, activity: "server_mute" },
  "server-unmute": { permission: "moderate_voice", fields: { serverMuted: false }, activity: "server_unmute" },
  "server-deafen": { permission: "moderate_voice", fields: { serverMuted: true, serverDeafened: true }, activity: "server_deafen" },
  "server-undeafen": { permission: "moderate_voice", fields: { serverMuted: false, serverDeafened: false }, activity: "server_undeafen" },
};

const reasonOf = (body) => (typeof body.reason === "string" && body.reason.trim() ? body.reason.trim().slice(0, 200) : undefined);

defineFamily("admin", ({ router, now, shared }) => {
  const { model, broadcast, removeMember } = shared.structure;
  let gifApiKey = "";
  const history = []; // { id, key, to, actorUsername, actorPublicKey, timestamp }
  const audit = auditLog(shared, now); // shared with every family that acts; newest last
  let nextId = 1;

  // The key itself never leaves the server: only whether one is set.
  model.adminSettingsView = () => {
    const view = { gifApiKeySet: gifApiKey !== "" };
    for (const key of [...Object.keys(SWITCHES), ...Object.keys(CHANNEL_SETTINGS)]) view[key] = model.settings[key];
    return view;
  };

  const person = (key) => personOf(model, key);

  function record(activityName, actorKey, { target, reason, metadata } = {}) {
    audit.record({ activityName, actor: person(actorKey), target: target ? person(target) : undefined, reason, metadata });
  }

  function noteHistory(actorKey, key, to) {
    history.push({
      id: String(nextId++),
      key,
      to,
      actorUsername: model.members.get(actorKey)?.username,
      actorPublicKey: actorKey,
      timestamp: new Date(now()).toISOString(),
    });
  }

  // Nobody acts on themselves or on the owner, and the target must be a member.
  function requireTarget(actorKey, body) {
    const target = body.targetPublicKey;
    if (typeof target !== "string" || !target) throw new HttpError(400, "targetPublicKey is required");
    if (target === actorKey) throw new HttpError(403, "You cannot do that to yourself");
    const member = model.members.get(target);
    if (!member) throw new HttpError(404, "Not a member of this server");
    if (member.role === "owner") throw new HttpError(403, "The owner cannot be moderated");
    return member;
  }

  function untilOf(body, longestMs = null) {
    if (body.banType === "permanent") {
      if (longestMs !== null) throw new HttpError(400, "This action needs a duration");
      return null;
    }
    if (body.banType !== "duration" && body.banType !== "date") throw new HttpError(400, "Unknown banType");
    const at = Date.parse(body.banUntil ?? "");
    if (!Number.isFinite(at) || at <= now()) throw new HttpError(400, "banUntil must be a future time");
    if (longestMs !== null && at - now() > longestMs + 60_000) throw new HttpError(400, "That is longer than allowed");
    return new Date(at).toISOString();
  }

  // Rank: the owner outranks every role; anyone else only the roles below their highest.
  function highestRankOf(key) {
    const positions = (model.members.get(key)?.customRoles ?? []).map((id) => model.roles.findIndex((r) => r.id === id)).filter((i) => i >= 0);
    return positions.length ? Math.min(...positions) : null;
  }
  function outranks(key, index) {
    if (model.members.get(key)?.role === "owner") return true;
    const highest = highestRankOf(key);
    return highest !== null && highest < index;
  }
  const sameRole = (a, b) =>
    a.id === b.id && a.name === b.name && a.color === b.color && a.display === b.display &&
    [...a.permissions].sort().join() === [...b.permissions].sort().join();

  const liveBans = () => [...model.banned.keys()].map(model.liveBan).filter(Boolean).map((ban) => ({ ...ban }));

  const memberChanged = (member) =>
    broadcast.all({ type: "MEMBER_UPDATED", publicKey: member.publicKey, member: model.memberView(member) });

  // Settings.
  router.add("PATCH", "/server-settings", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_server");
    const keys = Object.keys(body ?? {});
    if (keys.length !== 1) throw new HttpError(400, "Send exactly one setting");
    const [key] = keys;
    const value = body[key];
    if (key === "gifApiKey") {
      if (typeof value !== "string") throw new HttpError(400, "gifApiKey must be text");
      gifApiKey = value.trim();
      model.settings.gifEnabled = gifApiKey !== "";
      return [200, { ok: true }];
    }
    if (key in SWITCHES) {
      if (typeof value !== "boolean") throw new HttpError(400, `${key} must be true or false`);
      model.settings[key] = value;
      if (SWITCHES[key]) noteHistory(publicKey, SWITCHES[key], String(value));
      record("server_setting_changed", publicKey, { metadata: { key, to: value } });
      return [200, { ok: true }];
    }
    if (key in CHANNEL_SETTINGS) {
      if (value !== null) {
        const channel = model.liveChannel(String(value));
        if (!channel || channel.type !== "text") throw new HttpError(400, "Choose a text channel");
      }
      model.settings[key] = value === null ? null : String(value);
      noteHistory(publicKey, CHANNEL_SETTINGS[key], value === null ? "none" : String(value));
      return [200, { ok: true }];
    }
    throw new HttpError(400, `Unknown setting ${key}`);
  });

  router.add("GET", "/server-settings/history", async ({ publicKey }) => {
    requireMember(model, publicKey);
    if (!model.hasPermission(publicKey, "manage_server") && !model.hasPermission(publicKey, "ban_members")) {
      throw new HttpError(403, "Missing permission");
    }
    return [200, history.map((entry) => ({ ...entry }))];
  });

  router.add("GET", "/server-settings/default-roles", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, { roleIds: [...model.defaultRoleIds] }];
  });

  router.add("PUT", "/server-settings/default-roles", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_default_roles");
    if (!Array.isArray(body.roleIds) || body.roleIds.some((id) => typeof id !== "string")) throw new HttpError(400, "roleIds must be a list");
    const unknown = body.roleIds.find((id) => !model.roles.some((role) => role.id === id));
    if (unknown) throw new HttpError(400, "Unknown role");
    const from = model.defaultRoleIds.join(",");
    model.defaultRoleIds.splice(0, model.defaultRoleIds.length, ...new Set(body.roleIds));
    const to = model.defaultRoleIds.join(",");
    record("server_setting_changed", publicKey, { metadata: { key: "default_join_role_ids", from: from || undefined, to: to || undefined } });
    return [200, { ok: true }];
  });

  // Roles.
  router.add("GET", "/permissions", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, [...PERMISSIONS]];
  });

  router.add("PUT", "/roles", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_roles");
    if (!Array.isArray(body)) throw new HttpError(400, "Send the whole role list");
    const isOwner = model.members.get(publicKey).role === "owner";
    const mine = new Set(model.permissionsOf(publicKey));
    const next = [];
    for (const raw of body) {
      if (typeof raw?.id !== "string" || typeof raw.name !== "string" || !raw.name.trim()) throw new HttpError(400, "Every role needs a name.");
      const permissions = Array.isArray(raw.permissions) ? [...new Set(raw.permissions.filter((p) => PERMISSIONS.includes(p)))] : [];
      const display = ["none", "hoist", "cosmetic"].includes(raw.display) ? raw.display : "none";
      const old = model.roles.find((role) => role.id === raw.id);
      const granted = permissions.filter((p) => !(old?.permissions ?? []).includes(p));
      if (!isOwner && granted.some((p) => !mine.has(p))) throw new HttpError(403, "You can't grant a permission you don't hold yourself");
      next.push({
        id: raw.id,
        name: raw.name.trim().slice(0, 32),
        color: typeof raw.color === "string" && /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(raw.color) ? raw.color : "#5865f2",
        display,
        permissions: display === "cosmetic" ? [] : permissions,
      });
    }
    // The roles at or above the editor's own rank stay as they are, where they are.
    for (const [index, old] of model.roles.entries()) {
      if (outranks(publicKey, index)) continue;
      if (!next[index] || !sameRole(next[index], old)) throw new HttpError(403, "You can only change roles ranked below your own");
    }
    for (const role of next) {
      const old = model.roles.find((r) => r.id === role.id);
      if (!old) {
        record("role_create", publicKey, { metadata: { name: role.name } });
        continue;
      }
      const added = role.permissions.filter((p) => !old.permissions.includes(p));
      const removed = old.permissions.filter((p) => !role.permissions.includes(p));
      if (added.length || removed.length) record("role_permissions_changed", publicKey, { metadata: { roleName: role.name, added, removed } });
      const changes = {};
      for (const field of ["name", "color", "display"]) if (old[field] !== role[field]) changes[field] = { from: old[field], to: role[field] };
      if (Object.keys(changes).length) record("role_update", publicKey, { metadata: { name: role.name, changes } });
    }
    for (const old of model.roles) {
      if (!next.some((role) => role.id === old.id)) record("role_delete", publicKey, { metadata: { name: old.name } });
    }
    const kept = new Set(next.map((role) => role.id));
    for (const member of model.members.values()) member.customRoles = member.customRoles.filter((id) => kept.has(id));
    model.defaultRoleIds.splice(0, model.defaultRoleIds.length, ...model.defaultRoleIds.filter((id) => kept.has(id)));
    model.roles.splice(0, model.roles.length, ...next);
    broadcast.all({ type: "ROLES_UPDATED", roles: model.roles.map(model.roleView) });
    return [200, { ok: true }];
  });

  function changeRole(give) {
    return async ({ publicKey, params, body }) => {
      requirePermission(model, publicKey, "manage_roles");
      const role = model.roles.find((r) => r.id === params.id);
      if (!role) throw new HttpError(404, "No such role");
      const member = model.members.get(body.publicKey);
      if (!member) throw new HttpError(404, "Not a member of this server");
      if (!outranks(publicKey, model.roles.indexOf(role))) throw new HttpError(403, "You can only give or take roles ranked below your own");
      const mine = new Set(model.permissionsOf(publicKey));
      if (give && model.members.get(publicKey).role !== "owner" && role.permissions.some((p) => !mine.has(p))) {
        throw new HttpError(403, "You can't give a role that grants a permission you don't hold");
      }
      const has = member.customRoles.includes(role.id);
      if (give && !has) member.customRoles.push(role.id);
      if (!give && has) member.customRoles = member.customRoles.filter((id) => id !== role.id);
      if (give !== has) {
        record(give ? "role_assign" : "role_unassign", publicKey, { target: member.publicKey, metadata: { roleName: role.name } });
        broadcast.all({ type: "MEMBER_ROLES_UPDATED", publicKey: member.publicKey, customRoles: model.memberView(member).customRoles });
      }
      return [200, { ok: true }];
    };
  }
  router.add("POST", "/roles/:id/assign", changeRole(true));
  router.add("POST", "/roles/:id/unassign", changeRole(false));

  // Removal from the server.
  router.add("POST", "/admin/kick", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "kick_members");
    const member = requireTarget(publicKey, body);
    const reason = reasonOf(body);
    record("kick", publicKey, { target: member.publicKey, reason });
    broadcast.to(member.publicKey, { type: "KICKED" });
    removeMember(member.publicKey);
    return [200, { ok: true }];
  });

  router.add("POST", "/admin/ban", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "ban_members");
    const member = requireTarget(publicKey, body);
    const until = untilOf(body);
    const reason = reasonOf(body);
    model.banned.set(member.publicKey, {
      publicKey: member.publicKey,
      username: member.username,
      ...(reason ? { banReason: reason } : {}),
      ...(until ? { banExpiresAt: until } : {}),
    });
    record("ban", publicKey, { target: member.publicKey, reason });
    broadcast.to(member.publicKey, { type: "BANNED" });
    removeMember(member.publicKey);
    return [200, { ok: true }];
  });

  router.add("GET", "/admin/bans", async ({ publicKey }) => {
    requirePermission(model, publicKey, "ban_members");
    return [200, liveBans()];
  });

  router.add("POST", "/admin/unban", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "ban_members");
    const ban = model.liveBan(body.targetPublicKey);
    if (!ban) throw new HttpError(404, "Not banned");
    model.banned.delete(ban.publicKey);
    audit.record({ activityName: "unban", actor: person(publicKey), target: { publicKey: ban.publicKey, username: ban.username } });
    return [200, { ok: true }];
  });

  // Restrictions inside the server.
  router.add("POST", "/moderation/voice-kick", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "moderate_voice");
    const member = requireTarget(publicKey, body);
    for (const [id, entry] of model.voice) {
      if (!entry.participants.delete(member.nickname || member.username)) continue;
      const channel = model.liveChannel(id);
      if (channel) broadcast.channel(channel, () => ({ type: "VOICE_STATE", channelId: id, ...model.voiceView(entry) }));
    }
    record("voice_kick", publicKey, { target: member.publicKey, reason: reasonOf(body) });
    return [200, { ok: true }];
  });

  for (const [path, action] of Object.entries(TIMED)) {
    router.add("POST", `/moderation/${path}`, async ({ publicKey, body }) => {
      requirePermission(model, publicKey, action.permission);
      const member = requireTarget(publicKey, body);
      const until = untilOf(body, path === "timeout" ? TIMEOUT_MAX_MS : null);
      member[action.field] = true;
      member[action.until] = until;
      record(action.activity, publicKey, { target: member.publicKey, reason: reasonOf(body) });
      memberChanged(member);
      return [200, { ok: true }];
    });
  }

  for (const [path, action] of Object.entries(DIRECT)) {
    router.add("POST", `/moderation/${path}`, async ({ publicKey, body }) => {
      requirePermission(model, publicKey, action.permission);
      const member = requireTarget(publicKey, body);
      Object.assign(member, action.fields);
      record(action.activity, publicKey, { target: member.publicKey });
      memberChanged(member);
      return [200, { ok: true }];
    });
  }

  // The audit log, newest first, 50 a page from the cursor on.
  router.add("GET", "/history", async ({ publicKey, url }) => {
    requirePermission(model, publicKey, "view_audit_log");
    const page = newestFirstPage(audit.entries, (entry) => entry.timestamp, url, AUDIT_PAGE);
    return [200, page.map((entry) => structuredClone(entry))];
  });

  return {
    /** Adds an audit entry as another family's action would. */
    record,
    auditLog: () => audit.entries.map((entry) => structuredClone(entry)),
    settings: () => ({ ...model.adminSettingsView(), gifApiKeyLength: gifApiKey.length }),
    defaultRoleIds: () => [...model.defaultRoleIds],
    bans: liveBans,
  };
});
