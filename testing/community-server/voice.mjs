// Voice: room tokens for the forwarding unit (GET /get-voice-token) and the caller's own mute
// state (POST /voice-state/self-status). The participant lists themselves are the structure
// family's POST /voice-state. Tests reach it as `server.voice`.
import { createHmac, randomBytes } from "node:crypto";
import { defineFamily } from "./families.mjs";
import { HttpError } from "./http.mjs";

const TOKEN_TTL_S = 6 * 60 * 60;
const b64url = (value) => Buffer.from(typeof value === "string" ? value : JSON.stringify(value)).toString("base64url");

/** A forwarding-unit access token: a JWT signed with HS256 over the unit's API key and secret. */
export function signRoomToken({ apiKey, apiSecret, identity, room, canPublish = true, nowS }) {
  const header = b64url({ alg: "HS256", typ: "JWT" });
  const claims = b64url({
    iss: apiKey,
    sub: identity,
    nbf: nowS,
    exp: nowS + TOKEN_TTL_S,
    video: { room, roomJoin: true, canPublish, canSubscribe: true },
  });
  const signature = createHmac("sha256", apiSecret).update(`${header}.${claims}`).digest("base64url");
  return `${header}.${claims}.${signature}`;
}

defineFamily("voice", ({ router, now, shared }) => {
  // The forwarding unit's address and keys are settings of the test; the secret is random per start.
  const unit = { livekitUrl: "ws://127.0.0.1:7880", apiKey: "lumetta-test", apiSecret: randomBytes(32).toString("hex") };
  const moderation = new Map(); // member key → { muted, deafened }
  const selfStatus = new Map(); // "<channel>\0<member key>" → { muted, deafened }

  const structure = () => {
    if (!shared.structure) throw new HttpError(500, "structure family missing");
    return shared.structure;
  };

  const displayName = (member) => member.nickname || member.username;

  router.add("GET", "/get-voice-token", async ({ publicKey, url }) => {
    const s = structure();
    if (!s.isMember(publicKey)) return [403, { error: "Not a member", code: "not_member" }];
    const room = url.searchParams.get("room") ?? "";
    const channel = room ? s.channel(room) : null;
    if (!channel || channel.type !== "voice" || !s.canSee(publicKey, room)) {
      return [404, { error: "Voice channel not found", code: "not_found" }];
    }
    const member = s.member(publicKey);
    if (member?.voiceBanned) return [403, { error: "Banned from voice", code: "voice_banned" }];
    if (member?.timedOut) return [403, { error: "Timed out", code: "timed_out" }];
    if (s.accessOf(publicKey, room) !== "full") return [403, { error: "View only", code: "view_only" }];
    const screen = url.searchParams.get("purpose") === "screen";
    const identity = screen ? `${displayName(member)}#screen` : url.searchParams.get("identity") || displayName(member);
    const token = signRoomToken({ ...unit, identity, room: String(channel.id), nowS: Math.floor(now() / 1000) });
    if (screen) return [200, { token, livekitUrl: unit.livekitUrl }];
    const moderated = moderation.get(publicKey) ?? { muted: member?.serverMuted === true, deafened: member?.serverDeafened === true };
    return [200, { token, livekitUrl: unit.livekitUrl, serverMuted: moderated.muted, serverDeafened: moderated.deafened }];
  });

  router.add("POST", "/voice-state/self-status", async ({ publicKey, body }) => {
    const s = structure();
    if (!s.isMember(publicKey)) return [403, { error: "Not a member" }];
    const channelId = String(body?.channelId ?? "");
    if (!channelId || !s.canSee(publicKey, channelId)) return [404, { error: "Channel not found" }];
    if (typeof body.muted !== "boolean" || typeof body.deafened !== "boolean") {
      return [400, { error: "muted and deafened must be true or false" }];
    }
    selfStatus.set(`${channelId}\0${publicKey}`, { muted: body.muted, deafened: body.deafened });
    // The channel's mute lists name identities, as its participant list does.
    const entry = s.model.voiceOf(channelId);
    const name = displayName(s.member(publicKey));
    for (const [set, on] of [[entry.muted, body.muted], [entry.deafened, body.deafened]]) {
      if (on) set.add(name);
      else set.delete(name);
    }
    s.toChannel(channelId, { type: "VOICE_STATE", channelId, ...s.model.voiceView(entry) });
    return [200, { ok: true }];
  });

  return {
    unit,
    setLivekitUrl(livekitUrl) {
      unit.livekitUrl = livekitUrl;
    },
    setModeration(key, state) {
      moderation.set(key, { muted: state.muted === true, deafened: state.deafened === true });
    },
    selfStatus: (channelId, key) => selfStatus.get(`${channelId}\0${key}`) ?? null,
  };
});
