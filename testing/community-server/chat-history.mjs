// Channel history: GET /chat-history in pages of 100 (latest, before, since, around), edits
// with their history, deletions, reactions, a private channel's members, the server's stored
// media, the picture proxy, and stand-ins for the YouTube and Spotify oEmbed services. Tests
// reach it as `server.history`; the messages are the send family's shared log.
import { defineFamily } from "./families.mjs";
import { RawBody } from "./http.mjs";
import { MAX_CONTENT_CHARS } from "./chat-send.mjs";

export const PAGE_SIZE = 100;

function messageLog(shared) {
  shared.messages ??= { list: [], nextId: 1 };
  return shared.messages;
}

const timeOf = (message) => Date.parse(message.timestamp);

defineFamily("history", ({ router, auth, shared, now }) => {
  const edits = new Map(); // message id → [{ content, editedAt }]
  const media = new Map(); // file name → { type, data }
  const remote = new Map(); // picture address → { type, data }, what the proxy may hand out
  const oembed = { youtube: new Map(), spotify: new Map(), delayMs: 0, requests: [] };

  const log = () => messageLog(shared);
  const structure = () => shared.structure ?? null;
  const canSee = (key, channelId) => structure()?.canSee(key, channelId) ?? true;
  const accessOf = (key, channelId) => structure()?.accessOf(key, channelId) ?? "full";
  const toChannel = (channelId, frame) => structure()?.toChannel(channelId, frame);
  const showDeleted = () => structure()?.model?.settings?.showDeletedMessages === true;
  const find = (id) => log().list.find((m) => m.id === id) ?? null;

  // Deleted messages keep their text only on servers that show deleted messages.
  const view = (message) => (message.deletedAt && !showDeleted() ? { ...message, content: "" } : message);

  function channelMessages(channelId) {
    return log()
      .list.filter((m) => m.channelId === channelId)
      .sort((a, b) => timeOf(a) - timeOf(b) || a.id - b.id);
  }

  function page(channelId, query) {
    const all = channelMessages(channelId);
    const before = query.get("before");
    const since = query.get("since");
    const around = query.get("around");
    if (before !== null) {
      const limit = Date.parse(before);
      if (Number.isNaN(limit)) return null;
      return all.filter((m) => timeOf(m) < limit).slice(-PAGE_SIZE);
    }
    if (since !== null) {
      const limit = Date.parse(since);
      if (Number.isNaN(limit)) return null;
      return all.filter((m) => timeOf(m) > limit).slice(0, PAGE_SIZE);
    }
    if (around !== null) {
      const index = all.findIndex((m) => String(m.id) === around);
      if (index < 0) return [];
      const start = Math.max(0, Math.min(index - PAGE_SIZE / 2, all.length - PAGE_SIZE));
      return all.slice(start, start + PAGE_SIZE);
    }
    return all.slice(-PAGE_SIZE);
  }

  router.add("GET", "/chat-history", async ({ url, publicKey }) => {
    const channelId = url.searchParams.get("channel");
    if (!channelId) return [400, { error: "channel is required" }];
    if (!canSee(publicKey, channelId)) return [404, { error: "Channel not found" }];
    const answer = page(channelId, url.searchParams);
    return answer === null ? [400, { error: "Invalid time" }] : [200, answer.map(view)];
  });

  function ownMessage(publicKey, id) {
    const message = find(Number(id));
    if (!message || !canSee(publicKey, message.channelId)) return [null, [404, { error: "Message not found" }]];
    return [message, null];
  }

  router.add("PATCH", "/messages/:id", async ({ params, body, publicKey }) => {
    const [message, refusal] = ownMessage(publicKey, params.id);
    if (refusal) return refusal;
    if (message.senderId !== publicKey) return [403, { error: "Only the sender can edit a message" }];
    if (message.deletedAt) return [400, { error: "Message was deleted" }];
    const content = typeof body?.content === "string" ? body.content.trim() : "";
    if (!content) return [400, { error: "content is required" }];
    // An edit may be as long as a post, so a message taken at its length can be edited at that length.
    if (content.length > MAX_CONTENT_CHARS) return [422, { error: "Message is too long" }];
    const editedAt = new Date(now()).toISOString();
    const earlier = edits.get(message.id) ?? [];
    earlier.push({ content: message.content, editedAt: message.editedAt ?? message.timestamp });
    edits.set(message.id, earlier);
    message.content = content;
    message.editedAt = editedAt;
    toChannel(message.channelId, { type: "MESSAGE_EDITED", id: message.id, channelId: message.channelId, content, editedAt });
    return [200, message];
  });

  router.add("DELETE", "/messages/:id", async ({ params, publicKey }) => {
    const [message, refusal] = ownMessage(publicKey, params.id);
    if (refusal) return refusal;
    const mayDelete = message.senderId === publicKey || structure()?.hasPermission(publicKey, "delete_any_message");
    if (!mayDelete) return [403, { error: "You cannot delete this message" }];
    if (!message.deletedAt) {
      message.deletedAt = new Date(now()).toISOString();
      toChannel(message.channelId, { type: "MESSAGE_DELETED", id: message.id, channelId: message.channelId });
    }
    return [200, { ok: true }];
  });

  router.add("POST", "/messages/:id/react", async ({ params, body, publicKey }) => {
    const [message, refusal] = ownMessage(publicKey, params.id);
    if (refusal) return refusal;
    const access = accessOf(publicKey, message.channelId);
    if (access !== "full" && access !== "react") return [403, { error: "You cannot react here" }];
    const emoji = typeof body?.emoji === "string" ? body.emoji.trim() : "";
    if (!emoji || emoji.length > 64) return [400, { error: "emoji is required" }];
    const action = toggleReaction(message, emoji, publicKey);
    toChannel(message.channelId, { type: "REACTION_UPDATED", messageId: message.id, channelId: message.channelId, emoji, userPublicKey: publicKey, action });
    return [200, { reactions: message.reactions }];
  });

  router.add("GET", "/messages/:id/edits", async ({ params, publicKey }) => {
    const [message, refusal] = ownMessage(publicKey, params.id);
    if (refusal) return refusal;
    return [200, { edits: [...(edits.get(message.id) ?? [])].reverse() }];
  });

  router.add("GET", "/channels/:id/members", async ({ params, publicKey }) => {
    const channel = structure()?.channel(params.id);
    if (!channel || !canSee(publicKey, params.id)) return [404, { error: "Channel not found" }];
    const keys = [...structure().model.members.keys()].filter((key) => canSee(key, params.id));
    return [200, keys.map((key) => ({ publicKey: key }))];
  });

  // Stored media: the send family's uploads, then pictures a test placed.
  router.add("GET", "/uploads/media/:name", async ({ params }) => {
    const file = shared.uploads?.get(params.name) ?? media.get(params.name);
    return file ? [200, new RawBody(file.data, file.type)] : [404, { error: "Not found" }];
  });

  // The picture proxy takes the token in its address (it serves <img> elements); it hands out
  // only pictures a test registered and never reaches the network.
  router.add(
    "GET",
    "/proxy-image",
    async ({ url }) => {
      if (!auth.tokenOwner(url.searchParams.get("token"))) return [401, { error: "Unauthorized" }];
      const picture = remote.get(url.searchParams.get("url") ?? "");
      return picture ? [200, new RawBody(picture.data, picture.type)] : [404, { error: "Not found" }];
    },
    { auth: false },
  );

  for (const service of ["youtube", "spotify"]) {
    router.add(
      "GET",
      `/oembed/${service}`,
      async ({ url }) => {
        const address = url.searchParams.get("url") ?? "";
        oembed.requests.push({ service, url: address });
        if (oembed.delayMs > 0) await new Promise((resolve) => setTimeout(resolve, oembed.delayMs));
        const info = oembed[service].get(address);
        return info ? [200, info] : [404, { error: "Not found" }];
      },
      { auth: false },
    );
  }

  function toggleReaction(message, emoji, key) {
    message.reactions ??= [];
    const reaction = message.reactions.find((r) => r.emoji === emoji);
    if (reaction?.users.includes(key)) {
      reaction.users = reaction.users.filter((user) => user !== key);
      reaction.count = reaction.users.length;
      message.reactions = message.reactions.filter((r) => r.count > 0);
      return "remove";
    }
    if (reaction) {
      reaction.users.push(key);
      reaction.count = reaction.users.length;
    } else message.reactions.push({ emoji, count: 1, users: [key] });
    return "add";
  }

  function store(channelId, fields) {
    const entry = log();
    const message = {
      id: entry.nextId++,
      channelId: String(channelId),
      content: "",
      senderId: "SERVER",
      senderName: "",
      timestamp: new Date(now()).toISOString(),
      editedAt: null,
      deletedAt: null,
      reactions: [],
      type: "text",
      replyToId: null,
      ...fields,
    };
    entry.list.push(message);
    return message;
  }

  return {
    /**
     * Stores `count` messages in a channel, one `stepMs` apart and ending at `endAt`,
     * without events. Answers the stored messages, oldest first.
     */
    seed(channelId, count, { senderId = "seed-sender", senderName = "Seeder", endAt = now(), stepMs = 1000, content = (i) => `message ${i}` } = {}) {
      const list = [];
      for (let i = 0; i < count; i += 1) {
        const at = endAt - (count - 1 - i) * stepMs;
        list.push(store(channelId, { senderId, senderName, timestamp: new Date(at).toISOString(), content: content(i + 1) }));
      }
      return list;
    },
    /** A message from someone else, delivered to the channel as NEW_MESSAGE. */
    post(channelId, fields) {
      const message = store(channelId, fields);
      const { type, ...rest } = message;
      toChannel(message.channelId, { type: "NEW_MESSAGE", ...rest, messageType: type, tempId: null });
      structure()?.noteMessage({ channelId: message.channelId, senderId: message.senderId });
      return message;
    },
    /** Edits a message as its sender would, with the live event. */
    edit(id, content) {
      const message = find(id);
      if (!message) throw new Error(`no message ${id}`);
      const editedAt = new Date(now()).toISOString();
      const earlier = edits.get(id) ?? [];
      earlier.push({ content: message.content, editedAt: message.editedAt ?? message.timestamp });
      edits.set(id, earlier);
      message.content = content;
      message.editedAt = editedAt;
      toChannel(message.channelId, { type: "MESSAGE_EDITED", id, channelId: message.channelId, content, editedAt });
      return message;
    },
    remove(id) {
      const message = find(id);
      if (!message) throw new Error(`no message ${id}`);
      message.deletedAt = new Date(now()).toISOString();
      toChannel(message.channelId, { type: "MESSAGE_DELETED", id, channelId: message.channelId });
    },
    react(id, key, emoji) {
      const message = find(id);
      if (!message) throw new Error(`no message ${id}`);
      const action = toggleReaction(message, emoji, key);
      toChannel(message.channelId, { type: "REACTION_UPDATED", messageId: id, channelId: message.channelId, emoji, userPublicKey: key, action });
    },
    messages: (channelId) => channelMessages(String(channelId)),
    addMedia(name, type, data) {
      media.set(name, { type, data: Buffer.from(data) });
      return `/uploads/media/${name}`;
    },
    addRemotePicture(address, type, data) {
      remote.set(address, { type, data: Buffer.from(data) });
    },
    /** What the oEmbed stand-in answers for an address (null: not found). */
    setOembed(service, address, info) {
      if (info === null) oembed[service].delete(address);
      else oembed[service].set(address, info);
    },
    setOembedDelay(ms) {
      oembed.delayMs = ms;
    },
    oembedRequests: () => [...oembed.requests],
  };
});
