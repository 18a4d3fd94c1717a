// Channels, channel groups and read state.
import { HttpError } from "../http.mjs";
import { viewersOf } from "./events.mjs";
import { requireChannel, requireMember, requirePermission, requireText } from "./guards.mjs";

export function registerChannelRoutes(router, { model, broadcast, now, audit }) {
  const created = (channel) => (key) => ({ type: "CHANNEL_CREATED", channel: model.channelView(key, channel) });
  const updated = (channel) => (key) => ({ type: "CHANNEL_UPDATED", channel: model.channelView(key, channel) });
  const actor = (key) => ({ username: model.members.get(key)?.username, publicKey: key });

  // A soft delete: the channel and its messages stay until purged; its viewers are told it went.
  function softDelete(channel, key) {
    const viewers = viewersOf(model, channel);
    channel.deletedAt = now();
    channel.deletedBy = key;
    broadcast.channel(channel, () => ({ type: "CHANNEL_DELETED", channelId: channel.id }), viewers);
  }

  router.add("GET", "/channels", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const list = model.channels.filter((c) => model.canSee(publicKey, c)).map((c) => model.channelView(publicKey, c));
    return [200, list];
  });

  router.add("POST", "/channels", async ({ publicKey, body }) => {
    const name = requireText(body.name, "Channel name");
    const type = body.type ?? "text";
    const privateKind = type === "voice" ? "create_private_voice_channel" : "create_private_text_channel";
    requirePermission(model, publicKey, body.visibility === "private" ? privateKind : "create_channel");
    if (!model.CHANNEL_TYPES.includes(type)) throw new HttpError(400, "Unknown channel type");
    const groupId = body.groupId ?? null;
    if (groupId !== null && !model.liveGroup(groupId)) throw new HttpError(400, "Unknown channel group");
    const channel = model.createChannel({
      name,
      type,
      groupId,
      visibility: body.visibility,
      description: body.description,
      createdBy: publicKey,
    });
    // The boards family shows this address until an editor changes it.
    if (type === "embed" && typeof body.embedUrl === "string") channel.embedUrl = body.embedUrl.trim();
    broadcast.channel(channel, created(channel));
    return [200, model.channelView(publicKey, channel)];
  });

  router.add("PATCH", "/channels/:id", async ({ publicKey, params, body }) => {
    requirePermission(model, publicKey, "rename_channel");
    const channel = requireChannel(model, publicKey, params.id);
    if (body.name !== undefined) channel.name = requireText(body.name, "Channel name");
    if (typeof body.description === "string") channel.description = body.description;
    broadcast.channel(channel, updated(channel));
    return [200, model.channelView(publicKey, channel)];
  });

  router.add("DELETE", "/channels/:id", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "delete_channel");
    const channel = requireChannel(model, publicKey, params.id);
    softDelete(channel, publicKey);
    audit.record({ activityName: "channel_delete", actor: actor(publicKey), metadata: { name: channel.name } });
    return [200, { ok: true }];
  });

  router.add("POST", "/channels/:id/restore", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "delete_channel");
    const channel = model.channels.find((c) => c.id === params.id && c.deletedAt);
    if (!channel) throw new HttpError(404, "Channel not found");
    // A channel of a deleted group brings its group back with it.
    const group = channel.groupId === null ? null : model.groups.find((g) => g.id === channel.groupId && g.deletedAt);
    if (group) {
      group.deletedAt = null;
      group.deletedBy = null;
      broadcast.all({ type: "CHANNEL_GROUP_RESTORED", group: model.groupView(group) });
    }
    channel.deletedAt = null;
    channel.deletedBy = null;
    broadcast.channel(channel, (key) => ({ type: "CHANNEL_RESTORED", channel: model.channelView(key, channel) }));
    audit.record({ activityName: "channel_restore", actor: actor(publicKey), metadata: { name: channel.name } });
    return [200, model.channelView(publicKey, channel)];
  });

  router.add("PATCH", "/channels/:id/move", async ({ publicKey, params, body }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const channel = requireChannel(model, publicKey, params.id);
    const groupId = body.groupId ?? null;
    if (groupId !== null && !model.liveGroup(groupId)) throw new HttpError(400, "Unknown channel group");
    channel.groupId = groupId;
    channel.position = model.channels.filter((c) => c.groupId === groupId && !c.deletedAt && c !== channel).length;
    broadcast.channel(channel, (key) => ({
      type: "CHANNEL_ARRANGEMENT_UPDATED",
      channels: [{ id: channel.id, groupId: channel.groupId, position: channel.position }],
    }));
    return [200, model.channelView(publicKey, channel)];
  });

  router.add("POST", "/channels/:id/read", async ({ publicKey, params }) => {
    requireMember(model, publicKey);
    const channel = requireChannel(model, publicKey, params.id);
    model.readStateOf(publicKey).set(channel.id, { unread: false, mentionCount: 0 });
    return [200, { ok: true }];
  });

  router.add("GET", "/me/read-state", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const answer = {};
    for (const [id, entry] of model.readStateOf(publicKey)) {
      if (model.canSee(publicKey, model.liveChannel(id))) answer[id] = { ...entry };
    }
    return [200, answer];
  });

  router.add("GET", "/channel-groups", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [200, model.groups.filter((g) => !g.deletedAt).map(model.groupView)];
  });

  router.add("POST", "/channel-groups", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const group = model.createGroup(requireText(body.name, "Group name"));
    broadcast.all({ type: "CHANNEL_GROUP_CREATED", group: model.groupView(group) });
    return [200, model.groupView(group)];
  });

  router.add("PATCH", "/channel-groups/:id", async ({ publicKey, params, body }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const group = model.liveGroup(params.id);
    if (!group) throw new HttpError(404, "Channel group not found");
    if (body.name !== undefined) group.name = requireText(body.name, "Group name");
    if (Number.isInteger(body.position)) group.position = body.position;
    broadcast.all({ type: "CHANNEL_GROUP_UPDATED", group: model.groupView(group) });
    return [200, model.groupView(group)];
  });

  router.add("DELETE", "/channel-groups/:id", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "manage_channel_groups");
    const group = model.liveGroup(params.id);
    if (!group) throw new HttpError(404, "Channel group not found");
    // Deleting a group takes its channels with it; restoring the group brings it back empty.
    for (const channel of model.channels.filter((c) => c.groupId === group.id && !c.deletedAt)) softDelete(channel, publicKey);
    group.deletedAt = now();
    group.deletedBy = publicKey;
    broadcast.all({ type: "CHANNEL_GROUP_DELETED", groupId: group.id });
    audit.record({ activityName: "channel_group_delete", actor: actor(publicKey), metadata: { name: group.name } });
    return [200, { ok: true }];
  });
}
