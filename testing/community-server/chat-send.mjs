// Sending: POST /messages (signed, deduplicated per sender and temporary id), POST /upload
// (multipart) and the TYPING frame. Tests reach it as `server.send`; other families read the
// stored messages and uploads through `shared.messages` and `shared.uploads`.
import { randomUUID, verify } from "node:crypto";
import { defineFamily } from "./families.mjs";
import { publicKeyObject } from "./auth.mjs";
import { HttpError } from "./http.mjs";
import { parseMultipart } from "./send/multipart.mjs";

export const MAX_UPLOAD_BYTES = 20 * 1024 * 1024;
const UPLOAD_TYPES = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/gif": "gif",
  "image/webp": "webp",
  "video/mp4": "mp4",
  "video/webm": "webm",
};
// Room for the multipart framing around the largest accepted file.
const UPLOAD_BODY_BYTES = MAX_UPLOAD_BYTES + 64 * 1024;
export const MAX_CONTENT_CHARS = 16_000;
const GIF_FIELDS = ["gifUrl", "gifFullUrl", "gifWidth", "gifHeight", "gifAltText"];

function signatureValid(publicKey, text, signature) {
  if (typeof signature !== "string" || !/^[A-Za-z0-9_-]{86}$/.test(signature)) return false;
  try {
    return verify(null, Buffer.from(text, "utf8"), publicKeyObject(publicKey), Buffer.from(signature, "base64url"));
  } catch {
    return false;
  }
}

// The shared message log; the history family reads and edits the same records.
function messageLog(shared) {
  shared.messages ??= { list: [], nextId: 1 };
  return shared.messages;
}

defineFamily("send", ({ router, now, shared, onClientFrame }) => {
  const byTempId = new Map(); // "<sender>\0<tempId>" → stored message
  const uploads = new Map(); // file name → { type, data, owner }
  const sent = []; // { senderId, tempId, message }

  shared.uploads = {
    get: (name) => uploads.get(name) ?? null,
  };

  function refuseUnlessPoster(publicKey, roomId) {
    const structure = shared.structure;
    if (!structure) return;
    const channel = structure.channel(roomId);
    if (!channel || !structure.canSee(publicKey, roomId)) throw new HttpError(404, "Channel not found");
    if (channel.type !== "text") throw new HttpError(400, "Messages go to text channels only");
    if (structure.accessOf(publicKey, roomId) !== "full") throw new HttpError(403, "You cannot post in this channel");
    const member = structure.member(publicKey);
    if (member?.chatBanned || member?.timedOut) throw new HttpError(403, "You cannot post right now");
  }

  router.add("POST", "/messages", async ({ body, publicKey }) => {
    const { roomId, content, timestamp, tempId, replyToId = null, userId, senderName, signature } = body ?? {};
    if ((typeof roomId !== "string" && typeof roomId !== "number") || String(roomId) === "") {
      return [400, { error: "roomId is required" }];
    }
    if (typeof content !== "string" || typeof timestamp !== "string" || Number.isNaN(Date.parse(timestamp))) {
      return [400, { error: "content and timestamp are required" }];
    }
    if (tempId !== undefined && !Number.isSafeInteger(tempId)) return [400, { error: "tempId must be an integer" }];
    // The sender is the session's owner; a body naming anyone else is refused.
    if (userId !== publicKey) return [403, { error: "userId does not match the session" }];
    if (!signatureValid(publicKey, `${roomId}:${timestamp}:${content}`, signature)) {
      return [403, { error: "Invalid signature" }];
    }
    const isGif = body.type === "gif";
    if (isGif ? typeof body.gifUrl !== "string" : content.trim() === "") return [400, { error: "Message is empty" }];
    if (content.length > MAX_CONTENT_CHARS) return [422, { error: "Message is too long" }];
    refuseUnlessPoster(publicKey, String(roomId));

    const dedupKey = tempId === undefined ? null : `${publicKey}\u0000${tempId}`;
    if (dedupKey && byTempId.has(dedupKey)) return [200, byTempId.get(dedupKey)];

    const log = messageLog(shared);
    const member = shared.structure?.member(publicKey);
    const message = {
      id: log.nextId++,
      channelId: String(roomId),
      content,
      senderId: publicKey,
      senderName: member?.username ?? (typeof senderName === "string" ? senderName : ""),
      timestamp,
      editedAt: null,
      deletedAt: null,
      reactions: [],
      type: isGif ? "gif" : "text",
      replyToId: Number.isSafeInteger(replyToId) ? replyToId : null,
    };
    if (isGif) for (const field of GIF_FIELDS) if (body[field] !== undefined) message[field] = body[field];
    log.list.push(message);
    sent.push({ senderId: publicKey, tempId: tempId ?? null, message });
    if (dedupKey) byTempId.set(dedupKey, message);

    const { type, ...fields } = message;
    const mentioned = [...content.matchAll(/@([A-Za-z0-9_-]{32,})/g)].map((m) => m[1]);
    shared.structure?.toChannel(message.channelId, { type: "NEW_MESSAGE", ...fields, messageType: type, tempId: tempId ?? null, mentionedPublicKeys: mentioned });
    shared.structure?.noteMessage({ channelId: message.channelId, senderId: publicKey, mentionedPublicKeys: mentioned });
    return [200, message];
  });

  router.add(
    "POST",
    "/upload",
    async ({ req, raw, publicKey }) => {
      const file = parseMultipart(raw, req.headers["content-type"]).find((part) => part.name === "file" && part.filename !== null);
      if (!file) return [400, { error: "No file" }];
      const extension = UPLOAD_TYPES[file.type];
      if (!extension) return [415, { error: "Unsupported file type" }];
      if (file.data.length > MAX_UPLOAD_BYTES) return [413, { error: "File too large" }];
      // The stored name is ours; the sender's file name never reaches a path.
      const name = `${randomUUID()}.${extension}`;
      uploads.set(name, { type: file.type, data: Buffer.from(file.data), owner: publicKey, originalName: file.filename });
      return [200, { url: `/uploads/media/${name}` }];
    },
    { maxBodyBytes: UPLOAD_BODY_BYTES },
  );

  // TYPING goes to everyone who can see the channel, under the sender's member name; each page
  // leaves out its own name.
  onClientFrame((publicKey, frame) => {
    if (frame.type !== "TYPING" || (typeof frame.channelId !== "string" && typeof frame.channelId !== "number")) return;
    const structure = shared.structure;
    const channelId = String(frame.channelId);
    if (!structure?.canSee(publicKey, channelId)) return;
    const username = structure.member(publicKey)?.username ?? String(frame.username ?? "");
    structure.toChannel(channelId, { type: "TYPING", channelId, username });
  });

  return {
    /** Messages stored by POST /messages, in order. */
    stored: () => sent.map((entry) => entry.message),
    /** How many stored messages carry this sender's temporary id (0 or 1). */
    countByTempId: (senderKey, tempId) => sent.filter((m) => m.senderId === senderKey && m.tempId === tempId).length,
    upload: (name) => uploads.get(name) ?? null,
    uploadCount: () => uploads.size,
  };
});
