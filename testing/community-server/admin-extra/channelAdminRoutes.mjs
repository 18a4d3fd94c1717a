// Soft-deleted channels and groups (restore, purge), the arrangement of groups and channels,
// and a channel's access rule with its grants to members and roles.
import { HttpError } from "../http.mjs";
import { viewersOf } from "../structure/events.mjs";
import { requirePermission } from "../structure/guards.mjs";
import { person } from "./audit.mjs";

const LEVELS = ["full", "react", "view"];
const RANK = { view: 0, react: 1, full: 2 };

export function registerChannelAdminRoutes(router, { model, broadcast, shared, audit }) {
  const messagesOf = (channelId) => (shared.messages?.list ?? []).filter((m) => m.channelId === channelId);
  const usernameOf = (key) => (key ? model.members.get(key)?.username : undefined);
  const iso = (time) => new Date(time).toISOString();
  const mayPurge = (key) => model.members.get(key)?.role === "owner" || model.hasPermission(key, "manage_server");
  const deletedChannel = (id) => model.channels.find((c) => c.id === id && c.deletedAt) ?? null;
  const deletedGroup = (id) => model.groups.find((g) => g.id === id && g.deletedAt) ?? null;

  router.add("GET", "/channels/deleted", async ({ publicKey }) => {
    requirePermission(model, publicKey, "delete_channel");
    const list = model.channels
      .filter((c) => c.deletedAt)
      .map((c) => ({
        id: c.id,
        name: c.name,
        type: c.type,
        messageCount: messagesOf(c.id).length,
        ...(usernameOf(c.deletedBy) ? { deletedByUsername: usernameOf(c.deletedBy) } : {}),
        deletedAt: iso(c.deletedAt),
      }));
    return [200, list];
  });

  router.add("DELETE", "/channels/:id/purge", async ({ publicKey, params }) => {
    if (!mayPurge(publicKey)) throw new HttpError(403, "Only the owner or a Manage Server holder can purge");
    const channel = deletedChannel(params.id);
    if (!channel) throw new HttpError(404, "Deleted channel not found");
    model.channels.splice(model.channels.indexOf(channel), 1);
    if (shared.messages) shared.messages.list = shared.messages.list.filter((m) => m.channelId !== channel.id);
    audit.record({ activityName: "channel_purge", actor: person(model, publicKey), metadata: { name: channel.name } });
    return [200, { ok: true }];
  });

  router.add("GET", "/channel-groups/deleted", async ({ publicKey }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const list = model.groups
      .filter((g) => g.deletedAt)
      .map((g) => ({
        id: g.id,
        name: g.name,
        deletedChannelCount: model.channels.filter((c) => c.groupId === g.id && c.deletedAt).length,
        ...(usernameOf(g.deletedBy) ? { deletedByUsername: usernameOf(g.deletedBy) } : {}),
        deletedAt: iso(g.deletedAt),
      }));
    return [200, list];
  });

  router.add("POST", "/channel-groups/:id/restore", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const group = deletedGroup(params.id);
    if (!group) throw new HttpError(404, "Deleted channel group not found");
    group.deletedAt = null;
    broadcast.all({ type: "CHANNEL_GROUP_RESTORED", group: model.groupView(group) });
    audit.record({ activityName: "channel_group_restore", actor: person(model, publicKey), metadata: { name: group.name } });
    return [200, { ok: true }];
  });

  router.add("DELETE", "/channel-groups/:id/purge", async ({ publicKey, params }) => {
    if (!mayPurge(publicKey)) throw new HttpError(403, "Only the owner or a Manage Server holder can purge");
    const group = deletedGroup(params.id);
    if (!group) throw new HttpError(404, "Deleted channel group not found");
    for (const channel of model.channels.filter((c) => c.groupId === group.id && c.deletedAt)) {
      model.channels.splice(model.channels.indexOf(channel), 1);
      if (shared.messages) shared.messages.list = shared.messages.list.filter((m) => m.channelId !== channel.id);
    }
    model.groups.splice(model.groups.indexOf(group), 1);
    broadcast.all({ type: "CHANNEL_GROUP_PURGED", groupId: group.id });
    audit.record({ activityName: "channel_group_purge", actor: person(model, publicKey), metadata: { name: group.name } });
    return [200, { ok: true }];
  });

  router.add("PUT", "/channel-groups/arrangement", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    if (!Array.isArray(body.groups)) throw new HttpError(400, "groups must be a list");
    const seen = new Set();
    for (const item of body.groups) {
      const group = model.liveGroup(String(item?.id));
      if (!group || !Array.isArray(item.channelIds)) throw new HttpError(400, "Unknown channel group in the arrangement");
      for (const id of item.channelIds) {
        if (!model.liveChannel(String(id)) || seen.has(String(id))) throw new HttpError(400, "Unknown or repeated channel in the arrangement");
        seen.add(String(id));
      }
    }
    body.groups.forEach((item, position) => {
      model.liveGroup(String(item.id)).position = position;
      item.channelIds.forEach((id, index) => {
        const channel = model.liveChannel(String(id));
        channel.groupId = String(item.id);
        channel.position = index;
      });
    });
    broadcast.all({
      type: "CHANNEL_ARRANGEMENT_UPDATED",
      groups: model.groups.filter((g) => !g.deletedAt).map(model.groupView),
      channels: model.channels.filter((c) => !c.deletedAt).map((c) => ({ id: c.id, groupId: c.groupId, position: c.position })),
    });
    audit.record({ activityName: "channel_arrangement_update", actor: person(model, publicKey) });
    return [200, { ok: true }];
  });

  // Grants kept as the editor sends them; member-level access is derived from them.
  const entriesOf = (channel) =>
    channel.accessEntries ?? [...channel.access.entries()].map(([key, level]) => ({ subjectType: "member", subjectId: key, level }));

  const mayEditAccess = (key, channel) =>
    model.isStaff(key) || channel.createdBy === key || model.hasPermission(key, "manage_channel_access");

  function accessChannel(key, id) {
    const channel = model.liveChannel(id);
    if (!channel || !model.canSee(key, channel)) throw new HttpError(404, "Channel not found");
    if (!mayEditAccess(key, channel)) throw new HttpError(403, "You can't change who has access to this channel");
    return channel;
  }

  router.add("GET", "/channels/:id/access", async ({ publicKey, params }) => {
    const channel = accessChannel(publicKey, params.id);
    return [
      200,
      { visibility: channel.visibility, defaultAccess: channel.defaultAccess, createdBy: channel.createdBy ?? "", entries: entriesOf(channel) },
    ];
  });

  router.add("PUT", "/channels/:id/access", async ({ publicKey, params, body }) => {
    const channel = accessChannel(publicKey, params.id);
    if (body.visibility !== "public" && body.visibility !== "private") throw new HttpError(400, "visibility must be public or private");
    if (!LEVELS.includes(body.defaultAccess)) throw new HttpError(400, "Unknown default access");
    if (body.defaultAccess === "react" && channel.type !== "text") throw new HttpError(400, "Only text channels have a react level");
    if (!Array.isArray(body.entries)) throw new HttpError(400, "entries must be a list");
    const subjects = new Set();
    const entries = body.entries.map((entry) => {
      const { subjectType, subjectId, level } = entry ?? {};
      if ((subjectType !== "member" && subjectType !== "role") || typeof subjectId !== "string" || !LEVELS.includes(level)) {
        throw new HttpError(400, "Each grant needs a member or role and a level");
      }
      if (subjects.has(`${subjectType}:${subjectId}`)) throw new HttpError(400, "One grant per member or role");
      subjects.add(`${subjectType}:${subjectId}`);
      return { subjectType, subjectId, level };
    });

    const before = viewersOf(model, channel);
    channel.visibility = body.visibility;
    channel.defaultAccess = body.defaultAccess;
    channel.accessEntries = entries;
    channel.allowed = new Set();
    channel.access = new Map();
    for (const member of model.members.values()) {
      const levels = entries
        .filter((e) => (e.subjectType === "member" ? e.subjectId === member.publicKey : member.customRoles.includes(e.subjectId)))
        .map((e) => e.level);
      if (!levels.length) continue;
      channel.allowed.add(member.publicKey);
      channel.access.set(member.publicKey, levels.reduce((a, b) => (RANK[a] >= RANK[b] ? a : b)));
    }
    for (const key of model.members.keys()) {
      const sees = model.canSee(key, channel);
      if (before.has(key) && !sees) broadcast.to(key, { type: "CHANNEL_ACCESS_REVOKED", channelId: channel.id });
      else if (!before.has(key) && sees) broadcast.to(key, { type: "CHANNEL_ACCESS_GRANTED", channel: model.channelView(key, channel) });
      else if (sees) broadcast.to(key, { type: "CHANNEL_UPDATED", channel: model.channelView(key, channel) });
    }
    return [200, { ok: true }];
  });
}
