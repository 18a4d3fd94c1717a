// The plaintext sealed inside a direct-message envelope: "lm1:", a JSON object that names
// its author last, then spaces up to one of five sizes so the envelope's length says little
// about the text.
export const DM_PREFIX = "lm1:";
export const MAX_DM_PLAINTEXT_BYTES = 2900;
export const DM_PADDING_SIZES = [256, 512, 1024, 2048, MAX_DM_PLAINTEXT_BYTES] as const;
// What a cached entry aimed at a deleted message becomes; it never decodes as an action.
export const SCRUBBED_DM_CONTENT = `${DM_PREFIX}{"t":"scrubbed"}`;

export type DmMessagePayload = { t: "msg"; body: string; reply?: string };
export type DmReactPayload = { t: "react"; ref: string; e: string; on: boolean; at: number };
export type DmEditPayload = { t: "edit"; ref: string; body: string; at: number };
export type DmDeletePayload = { t: "del"; ref: string; at: number };
export type DmPayload = DmMessagePayload | DmReactPayload | DmEditPayload | DmDeletePayload;

// A decoded content: `from` is absent only for a legacy plain text.
export type DecodedDmPayload = DmPayload & { from?: string };

// Counted as TextEncoder counts: a surrogate pair is 4 bytes, a lone surrogate is encoded as
// U+FFFD (3 bytes) and does not swallow the unit after it.
export function utf8ByteLength(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length && isLowSurrogate(text.charCodeAt(i + 1))) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
}

const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

// Keys in their fixed order, whatever order the caller built the object in.
function orderedPayload(payload: DmPayload, from: string): Record<string, unknown> {
  switch (payload.t) {
    case "msg":
      return payload.reply === undefined
        ? { t: "msg", body: payload.body, from }
        : { t: "msg", body: payload.body, reply: payload.reply, from };
    case "react":
      return { t: "react", ref: payload.ref, e: payload.e, on: payload.on, at: payload.at, from };
    case "edit":
      return { t: "edit", ref: payload.ref, body: payload.body, at: payload.at, from };
    case "del":
      return { t: "del", ref: payload.ref, at: payload.at, from };
  }
}

// A text above the largest size comes back unpadded: the sender refuses to send it.
export function encodeDmPayload(payload: DmPayload, authorKey: string): string {
  const text = DM_PREFIX + JSON.stringify(orderedPayload(payload, authorKey));
  const length = utf8ByteLength(text);
  const size = DM_PADDING_SIZES.find((candidate) => candidate >= length);
  return size === undefined ? text : text + " ".repeat(size - length);
}

const AUTHOR_KEY = /^[A-Za-z0-9+/_=-]{1,128}$/;
const REFERENCE = /^[0-9a-f]{32}$/;

export const isDmReference = (value: unknown): value is string => typeof value === "string" && REFERENCE.test(value);
const isTime = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function readKind(raw: Record<string, unknown>): DmPayload | null {
  switch (raw.t) {
    case "msg":
      if (typeof raw.body !== "string") return null;
      if (raw.reply === undefined) return { t: "msg", body: raw.body };
      return isDmReference(raw.reply) ? { t: "msg", body: raw.body, reply: raw.reply } : null;
    case "react":
      if (!isDmReference(raw.ref) || !isDmReactionEmoji(raw.e) || typeof raw.on !== "boolean" || !isTime(raw.at)) {
        return null;
      }
      return { t: "react", ref: raw.ref, e: raw.e, on: raw.on, at: raw.at };
    case "edit":
      if (!isDmReference(raw.ref) || typeof raw.body !== "string" || raw.body.trim() === "" || !isTime(raw.at)) {
        return null;
      }
      return { t: "edit", ref: raw.ref, body: raw.body, at: raw.at };
    case "del":
      return isDmReference(raw.ref) && isTime(raw.at) ? { t: "del", ref: raw.ref, at: raw.at } : null;
    default:
      return null;
  }
}

// Null for an invalid payload. Text that is not a payload at all is a legacy plain message.
export function decodeDmContent(content: string): DecodedDmPayload | null {
  if (!content.startsWith(DM_PREFIX)) return { t: "msg", body: content };
  let value: unknown;
  try {
    value = JSON.parse(content.slice(DM_PREFIX.length));
  } catch {
    return { t: "msg", body: content };
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { t: "msg", body: content };
  const raw = value as Record<string, unknown>;
  if (typeof raw.from !== "string" || !AUTHOR_KEY.test(raw.from)) return null;
  const payload = readKind(raw);
  return payload && { ...payload, from: raw.from };
}

// The payload of an entry when it counts: valid, and written by the entry's sender.
export function countedDmPayload(content: string, senderId: string): DecodedDmPayload | null {
  const payload = decodeDmContent(content);
  if (!payload || (payload.from !== undefined && payload.from !== senderId)) return null;
  return payload;
}

export function isDmMessagePlaintext(content: string, senderKey: string): boolean {
  return countedDmPayload(content, senderKey)?.t === "msg";
}

const REACTION_CHARACTERS = /^[\p{Extended_Pictographic}\p{Emoji_Component}]+$/u;
const REACTION_ANCHOR = /[\p{Extended_Pictographic}\p{Regional_Indicator}\u20E3]/u;

// Standard emoji only: a digit or "#" alone is an emoji component but not an emoji.
export function isDmReactionEmoji(text: unknown): text is string {
  return (
    typeof text === "string" &&
    text.length >= 1 &&
    text.length <= 32 &&
    REACTION_CHARACTERS.test(text) &&
    REACTION_ANCHOR.test(text)
  );
}
