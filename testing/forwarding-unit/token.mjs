// Room tokens: JWTs signed with HS256 over the unit's API key and secret, as the community
// server hands them out. Only the claims a room needs are read.
import { createHmac, timingSafeEqual } from "node:crypto";

export class TokenError extends Error {}

const decodePart = (part) => {
  try {
    return JSON.parse(Buffer.from(part, "base64url").toString("utf8"));
  } catch {
    throw new TokenError("malformed token");
  }
};

/** → { identity, name, room, canPublish, canSubscribe } or throws TokenError. */
export function verifyRoomToken(token, { apiKey, apiSecret, nowS = Math.floor(Date.now() / 1000) }) {
  const parts = typeof token === "string" ? token.split(".") : [];
  if (parts.length !== 3) throw new TokenError("malformed token");
  const [header, claims, signature] = parts;
  if (decodePart(header).alg !== "HS256") throw new TokenError("unsupported token algorithm");
  const expected = createHmac("sha256", apiSecret).update(`${header}.${claims}`).digest();
  const given = Buffer.from(signature, "base64url");
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) throw new TokenError("invalid token signature");
  const body = decodePart(claims);
  if (body.iss !== apiKey) throw new TokenError("unknown API key");
  if (typeof body.nbf === "number" && nowS < body.nbf) throw new TokenError("token not valid yet");
  if (typeof body.exp === "number" && nowS >= body.exp) throw new TokenError("token expired");
  const grant = body.video ?? {};
  if (!grant.roomJoin || typeof grant.room !== "string" || !grant.room) throw new TokenError("token grants no room");
  if (typeof body.sub !== "string" || !body.sub) throw new TokenError("token names no identity");
  return {
    identity: body.sub,
    name: typeof body.name === "string" ? body.name : body.sub,
    room: grant.room,
    canPublish: grant.canPublish !== false,
    canSubscribe: grant.canSubscribe !== false,
  };
}
