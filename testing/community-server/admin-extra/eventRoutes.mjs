// Server events and custom emoji uploads.
import { HttpError, RawBody } from "../http.mjs";
import { parseMultipart } from "../send/multipart.mjs";
import { requireMember, requirePermission } from "../structure/guards.mjs";
import { person } from "./audit.mjs";

const EMOJI_NAME = /^[a-z0-9_]{1,32}$/;
const MAX_EMOJI_BYTES = 8 << 20;

// The picture's type is read from its first bytes, never taken from what the upload claims.
const startsWith = (data, bytes, at = 0) => bytes.every((byte, i) => data[at + i] === byte);
const ascii = (text) => [...text].map((c) => c.charCodeAt(0));
const PICTURE_TYPES = [
  ["image/png", (d) => startsWith(d, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])],
  ["image/jpeg", (d) => startsWith(d, [0xff, 0xd8, 0xff])],
  ["image/gif", (d) => startsWith(d, ascii("GIF87a")) || startsWith(d, ascii("GIF89a"))],
  ["image/webp", (d) => startsWith(d, ascii("RIFF")) && startsWith(d, ascii("WEBP"), 8)],
];
const pictureTypeOf = (data) => PICTURE_TYPES.find(([, test]) => test(data))?.[0] ?? null;

export function registerEventRoutes(router, { model, broadcast, audit, now }) {
  const events = []; // { id, title, description, startsAt, channelId, createdBy }
  let nextEvent = 1;
  const mayCancel = (key, event) => event.createdBy === key || model.hasPermission(key, "manage_server");

  router.add("GET", "/events", async ({ publicKey }) => {
    requireMember(model, publicKey);
    const list = events
      .filter((e) => e.startsAt > now() && model.canSee(publicKey, model.liveChannel(e.channelId)))
      .sort((a, b) => a.startsAt - b.startsAt)
      .map((e) => ({
        id: e.id,
        title: e.title,
        startsAt: e.startsAt,
        channelName: model.liveChannel(e.channelId)?.name ?? "",
        canCancel: mayCancel(publicKey, e),
      }));
    return [200, list];
  });

  router.add("POST", "/events", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "create_events");
    const title = typeof body.title === "string" ? body.title.trim() : "";
    if (!title || title.length > 100) throw new HttpError(400, "A title of 1 to 100 characters is needed");
    if (typeof body.description !== "string" || body.description.length > 600) throw new HttpError(400, "The description is too long");
    if (!Number.isFinite(body.startsAt) || body.startsAt <= now()) throw new HttpError(400, "The event must start in the future");
    const channelId = model.adminSettingsView?.().eventsChannelId ?? String(body.channelId ?? "");
    const channel = model.liveChannel(channelId);
    if (!channel || channel.type !== "text" || model.accessOf(publicKey, channel) !== "full") {
      throw new HttpError(400, "You cannot post in that channel");
    }
    const event = { id: `ev${nextEvent++}`, title, description: body.description, startsAt: body.startsAt, channelId, createdBy: publicKey };
    events.push(event);
    return [200, { ok: true, id: event.id }];
  });

  router.add("DELETE", "/events/:id", async ({ publicKey, params }) => {
    requireMember(model, publicKey);
    const event = events.find((e) => e.id === params.id);
    if (!event) throw new HttpError(404, "Event not found");
    if (!mayCancel(publicKey, event)) throw new HttpError(403, "Only its creator or a Manage Server holder can cancel it");
    events.splice(events.indexOf(event), 1);
    return [200, { ok: true }];
  });

  const pictures = new Map(); // emoji id → { type, data }

  router.add(
    "POST",
    "/emojis",
    async ({ req, raw, publicKey }) => {
      requirePermission(model, publicKey, "manage_emojis");
      const parts = parseMultipart(raw, req.headers["content-type"]);
      const name = parts.find((p) => p.name === "name" && p.filename === null)?.data.toString("utf8") ?? "";
      const file = parts.find((p) => p.name === "file" && p.filename !== null);
      if (!EMOJI_NAME.test(name)) return [400, { error: "Use 1–32 lower-case letters, digits or underscores" }];
      if (model.emoji.list.some((e) => e.name === name)) return [400, { error: "An emoji with that name exists" }];
      if (!file) return [400, { error: "Add a picture" }];
      if (file.data.length > MAX_EMOJI_BYTES) return [413, { error: "The picture is larger than 8 MB" }];
      const type = pictureTypeOf(file.data);
      if (!type) return [400, { error: "The file is not a WebP, PNG, JPEG or GIF picture" }];
      const id = model.newId("e");
      pictures.set(id, { type, data: Buffer.from(file.data) });
      model.emoji.list.push({ id, name, url: `/emoji-files/${id}` });
      model.emoji.version += 1;
      broadcast.all({ type: "EMOJIS_UPDATED" });
      audit.record({ activityName: "emoji_add", actor: person(model, publicKey), metadata: { name } });
      return [200, { ok: true }];
    },
    { maxBodyBytes: MAX_EMOJI_BYTES + 65536 },
  );

  router.add("DELETE", "/emojis/:id", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "manage_emojis");
    const index = model.emoji.list.findIndex((e) => e.id === params.id);
    if (index < 0) throw new HttpError(404, "Emoji not found");
    const [removed] = model.emoji.list.splice(index, 1);
    pictures.delete(removed.id);
    model.emoji.version += 1;
    broadcast.all({ type: "EMOJIS_UPDATED" });
    audit.record({ activityName: "emoji_remove", actor: person(model, publicKey), metadata: { name: removed.name } });
    return [200, { ok: true }];
  });

  // Emoji pictures go into <img> elements, which carry no bearer token.
  router.add(
    "GET",
    "/emoji-files/:id",
    async ({ params }) => {
      const picture = pictures.get(params.id);
      if (!picture) return [404, { error: "Not found" }];
      return [200, new RawBody(picture.data, picture.type, { "X-Content-Type-Options": "nosniff" })];
    },
    { auth: false },
  );

  return { events };
}
