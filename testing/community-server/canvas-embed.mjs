// Canvas boards, embed pages and watch-together state of channels, with their live events.
// Tests reach it as `server.boards`. Channels, members and access come from the structure family.
import { randomUUID } from "node:crypto";
import { defineFamily } from "./families.mjs";
import { HttpError } from "./http.mjs";

const MAX_ITEMS = 500;
const MAX_COORD = 100_000;
const NOTE_COLORS = ["yellow", "pink", "blue", "green", "purple", "white", "dark"];
const MEDIA_PATH = /^\/uploads\/media\/[0-9a-f-]{36}(_thumb)?\.[A-Za-z0-9]+$/;
const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;
const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);
// Who may change an embed's page and pair a voice channel: those who may rename channels.
const EDIT_PERMISSION = "rename_channel";

const isNumber = (value) => typeof value === "number" && Number.isFinite(value);

function coordinate(value, what) {
  if (!isNumber(value) || Math.abs(value) > MAX_COORD) throw new HttpError(400, `${what} is out of range`);
  return value;
}
function side(value, what) {
  if (!isNumber(value) || value < 24 || value > 4_000) throw new HttpError(400, `${what} is out of range`);
  return value;
}

/** The address an embed may show: https, or http on this computer; no login. */
function embedAddress(value) {
  if (typeof value !== "string" || value.trim() === "") return "";
  let url;
  try {
    url = new URL(value.trim());
  } catch {
    throw new HttpError(400, "That address is not valid.");
  }
  const local = url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname);
  if (url.protocol !== "https:" && !local) throw new HttpError(400, "Only https:// pages can be shown.");
  if (url.username || url.password) throw new HttpError(400, "The address must not contain a login.");
  return url.href;
}

defineFamily("boards", ({ router, now, shared }) => {
  const boards = new Map(); // channel id → Map(item id → item)
  const embeds = new Map(); // channel id → url
  const watches = new Map(); // channel id → { state, voiceChannelId }
  let lastStamp = 0;
  // Strictly increasing, so a later change always wins on the page.
  const stamp = () => (lastStamp = Math.max(now(), lastStamp + 1));

  const structure = () => {
    if (!shared.structure) throw new HttpError(500, "No structure family");
    return shared.structure;
  };

  function channelOf(publicKey, id, type) {
    const s = structure();
    if (!s.isMember(publicKey)) throw new HttpError(403, "You are not a member of this server");
    const channel = s.channel(id);
    if (!channel || !s.canSee(publicKey, id)) throw new HttpError(404, "Channel not found");
    if (channel.type !== type) throw new HttpError(400, `Not a ${type} channel`);
    return channel;
  }
  const mayEdit = (publicKey, id) => structure().accessOf(publicKey, id) === "full";
  const requireEdit = (publicKey, id) => {
    if (!mayEdit(publicKey, id)) throw new HttpError(403, "You can only view this channel");
  };

  const boardOf = (id) => {
    let board = boards.get(id);
    if (!board) boards.set(id, (board = new Map()));
    return board;
  };
  const topZ = (board) => Math.max(0, ...[...board.values()].map((item) => item.z));

  router.add("GET", "/channels/:id/canvas", async ({ publicKey, params }) => {
    channelOf(publicKey, params.id, "canvas");
    return [200, { items: [...boardOf(params.id).values()], canEdit: mayEdit(publicKey, params.id) }];
  });

  router.add("POST", "/channels/:id/canvas/items", async ({ publicKey, params, body }) => {
    channelOf(publicKey, params.id, "canvas");
    requireEdit(publicKey, params.id);
    const board = boardOf(params.id);
    if (board.size >= MAX_ITEMS) throw new HttpError(409, "This canvas is full.");
    const base = {
      id: randomUUID(),
      x: coordinate(body.x, "x"),
      y: coordinate(body.y, "y"),
      w: side(body.w, "Width"),
      h: side(body.h, "Height"),
      z: topZ(board) + 1,
      updatedAt: stamp(),
    };
    let item;
    if (body.kind === "text") {
      item = { ...base, kind: "text", text: "", color: NOTE_COLORS.includes(body.color) ? body.color : "yellow", fontSize: 24 };
    } else if (body.kind === "image") {
      if (!MEDIA_PATH.test(body.imageUrl ?? "")) throw new HttpError(400, "Pictures must be uploads of this server");
      const thumbUrl = MEDIA_PATH.test(body.thumbUrl ?? "") ? body.thumbUrl : body.imageUrl;
      item = { ...base, kind: "image", imageUrl: body.imageUrl, thumbUrl };
    } else throw new HttpError(400, "Unknown item kind");
    board.set(item.id, item);
    structure().toChannel(params.id, { type: "CANVAS_ITEM_ADDED", channelId: params.id, item });
    return [200, item];
  });

  router.add("PATCH", "/channels/:id/canvas/items/:itemId", async ({ publicKey, params, body }) => {
    channelOf(publicKey, params.id, "canvas");
    requireEdit(publicKey, params.id);
    const board = boardOf(params.id);
    const item = board.get(params.itemId);
    if (!item) throw new HttpError(404, "Item not found");
    const next = { ...item };
    if (body.x !== undefined || body.y !== undefined) {
      next.x = coordinate(body.x, "x");
      next.y = coordinate(body.y, "y");
    }
    if (body.w !== undefined || body.h !== undefined) {
      next.w = side(body.w, "Width");
      next.h = side(body.h, "Height");
    }
    if (body.text !== undefined) {
      if (item.kind !== "text" || typeof body.text !== "string" || body.text.length > 1_000) throw new HttpError(400, "Invalid note text");
      next.text = body.text;
    }
    if (body.color !== undefined) {
      if (!NOTE_COLORS.includes(body.color)) throw new HttpError(400, "Unknown colour");
      next.color = body.color;
    }
    if (body.fontSize !== undefined) {
      if (!isNumber(body.fontSize) || body.fontSize < 10 || body.fontSize > 120) throw new HttpError(400, "Invalid text size");
      next.fontSize = body.fontSize;
    }
    if (body.front === true) next.z = topZ(board) + 1;
    next.updatedAt = stamp();
    board.set(item.id, next);
    structure().toChannel(params.id, { type: "CANVAS_ITEM_UPDATED", channelId: params.id, item: next });
    return [200, next];
  });

  router.add("DELETE", "/channels/:id/canvas/items/:itemId", async ({ publicKey, params }) => {
    channelOf(publicKey, params.id, "canvas");
    requireEdit(publicKey, params.id);
    if (!boardOf(params.id).delete(params.itemId)) throw new HttpError(404, "Item not found");
    structure().toChannel(params.id, { type: "CANVAS_ITEM_REMOVED", channelId: params.id, itemId: params.itemId });
    return [200, { ok: true }];
  });

  router.add("GET", "/channels/:id/embed", async ({ publicKey, params }) => {
    channelOf(publicKey, params.id, "embed");
    const created = structure().model?.liveChannel(params.id)?.embedUrl;
    const url = embeds.get(params.id) ?? (typeof created === "string" ? created : "");
    return [200, { url, canEdit: structure().hasPermission(publicKey, EDIT_PERMISSION) }];
  });

  router.add("PUT", "/channels/:id/embed", async ({ publicKey, params, body }) => {
    channelOf(publicKey, params.id, "embed");
    if (!structure().hasPermission(publicKey, EDIT_PERMISSION)) throw new HttpError(403, "You may not change this page");
    const url = embedAddress(body.url);
    embeds.set(params.id, url);
    structure().toChannel(params.id, { type: "EMBED_UPDATED", channelId: params.id, url });
    return [200, { url }];
  });

  const watchOf = (id) => {
    let watch = watches.get(id);
    if (!watch) {
      watch = { state: { videoId: null, playing: false, positionMs: 0, updatedAt: now() }, voiceChannelId: null };
      watches.set(id, watch);
    }
    return watch;
  };

  router.add("GET", "/channels/:id/watch", async ({ publicKey, params }) => {
    channelOf(publicKey, params.id, "watch");
    const watch = watchOf(params.id);
    return [
      200,
      {
        state: watch.state,
        serverNow: now(),
        canControl: mayEdit(publicKey, params.id),
        voiceChannelId: watch.voiceChannelId,
        canPairVoice: structure().hasPermission(publicKey, EDIT_PERMISSION),
      },
    ];
  });

  router.add("POST", "/channels/:id/watch", async ({ publicKey, params, body }) => {
    channelOf(publicKey, params.id, "watch");
    if (!mayEdit(publicKey, params.id)) throw new HttpError(403, "You cannot control this channel");
    const watch = watchOf(params.id);
    const at = now();
    const position = () => {
      if (!isNumber(body.positionMs) || body.positionMs < 0) throw new HttpError(400, "Invalid position");
      return Math.round(body.positionMs);
    };
    if (body.action === "play" || body.action === "pause") {
      if (!watch.state.videoId) throw new HttpError(400, "Nothing is loaded");
      watch.state = { ...watch.state, playing: body.action === "play", positionMs: position(), updatedAt: at };
    } else if (body.action === "seek") {
      watch.state = { ...watch.state, positionMs: position(), updatedAt: at };
    } else if (body.action === "load") {
      if (typeof body.videoId !== "string" || !VIDEO_ID.test(body.videoId)) throw new HttpError(400, "That is not a YouTube video.");
      watch.state = { videoId: body.videoId, playing: true, positionMs: 0, updatedAt: at };
    } else throw new HttpError(400, "Unknown action");
    structure().toChannel(params.id, { type: "WATCH_UPDATED", channelId: params.id, state: watch.state, serverNow: at });
    return [200, { state: watch.state, serverNow: at }];
  });

  router.add("PUT", "/channels/:id/watch/voice", async ({ publicKey, params, body }) => {
    channelOf(publicKey, params.id, "watch");
    if (!structure().hasPermission(publicKey, EDIT_PERMISSION)) throw new HttpError(403, "You may not pair a voice channel");
    const voiceId = body.voiceChannelId === null || body.voiceChannelId === undefined ? null : String(body.voiceChannelId);
    if (voiceId !== null && structure().channel(voiceId)?.type !== "voice") throw new HttpError(400, "Not a voice channel");
    watchOf(params.id).voiceChannelId = voiceId;
    structure().toChannel(params.id, { type: "WATCH_VOICE_UPDATED", channelId: params.id });
    return [200, { ok: true }];
  });

  return {
    items: (channelId) => [...boardOf(channelId).values()],
    embedUrl: (channelId) => embeds.get(channelId) ?? null,
    watchState: (channelId) => watchOf(channelId).state,
  };
});
