// The identity as the page holds it, and its stored JSON forms: the full form (browser
// storage and the legacy entry), the key-store entry (secret keys) and the metadata file.
import type { GifResult } from "../../core/gif";
import { base64ToBytes, bytesToBase64 } from "../keys/encoding";

export interface ServerEntry {
  id: string;
  name: string;
  url: string;
  pending?: boolean;
  kicked?: boolean;
  pushEnabled?: boolean;
}

export interface Identity {
  publicKey: string;
  username: string;
  pfp?: string;
  // PKCS#8 of the Ed25519 key; only where the host is absent, or until handed to the host.
  privateKeyBytes?: Uint8Array;
  encryptionPublicKey?: string;
  // The 32-byte box secret key; same rule as privateKeyBytes.
  encryptionPrivateKeyBytes?: Uint8Array;
  servers: ServerEntry[];
  sessionTokens: Record<string, string>;
  favGifs: GifResult[];
  caretColor?: string;
}

export const SECRET_KEYS = ["privateKeyB64", "publicKey", "encryptionPublicKey", "encryptionPrivateKeyB64"] as const;

const isSecretKey = (key: string) => (SECRET_KEYS as readonly string[]).includes(key);

export function serializeIdentity(identity: Identity): string {
  // Key order is part of the stored form; undefined members drop out of the JSON.
  return JSON.stringify({
    publicKey: identity.publicKey,
    username: identity.username,
    pfp: identity.pfp,
    servers: identity.servers ?? [],
    sessionTokens: identity.sessionTokens ?? {},
    favGifs: identity.favGifs ?? [],
    caretColor: identity.caretColor,
    encryptionPublicKey: identity.encryptionPublicKey,
    privateKeyB64: identity.privateKeyBytes ? bytesToBase64(identity.privateKeyBytes) : undefined,
    encryptionPrivateKeyB64: identity.encryptionPrivateKeyBytes
      ? bytesToBase64(identity.encryptionPrivateKeyBytes)
      : undefined,
  });
}

function parseObject(text: string): Record<string, unknown> {
  const value: unknown = JSON.parse(text);
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw new Error("identity record is not a JSON object");
  }
  return value as Record<string, unknown>;
}

const optionalString = (value: unknown) => (typeof value === "string" ? value : undefined);

// Throws on text that is not an identity record (caller decides what that means).
export function parseIdentity(text: string): Identity {
  const raw = parseObject(text);
  if (typeof raw.publicKey !== "string" || raw.publicKey === "") {
    throw new Error("identity record has no public key");
  }
  const privateKeyB64 = optionalString(raw.privateKeyB64);
  const boxKeyB64 = optionalString(raw.encryptionPrivateKeyB64);
  const identity: Identity = {
    publicKey: raw.publicKey,
    username: typeof raw.username === "string" ? raw.username : "",
    servers: Array.isArray(raw.servers) ? (raw.servers as ServerEntry[]) : [],
    sessionTokens:
      typeof raw.sessionTokens === "object" && raw.sessionTokens !== null && !Array.isArray(raw.sessionTokens)
        ? (raw.sessionTokens as Record<string, string>)
        : {},
    favGifs: Array.isArray(raw.favGifs) ? (raw.favGifs as GifResult[]) : [],
  };
  const pfp = optionalString(raw.pfp);
  if (pfp !== undefined) identity.pfp = pfp;
  const caretColor = optionalString(raw.caretColor);
  if (caretColor !== undefined) identity.caretColor = caretColor;
  const boxPublic = optionalString(raw.encryptionPublicKey);
  if (boxPublic !== undefined) identity.encryptionPublicKey = boxPublic;
  if (privateKeyB64 !== undefined) identity.privateKeyBytes = base64ToBytes(privateKeyB64);
  if (boxKeyB64 !== undefined) identity.encryptionPrivateKeyBytes = base64ToBytes(boxKeyB64);
  return identity;
}

export function tryParseIdentity(text: string | null): Identity | null {
  if (text === null) return null;
  try {
    return parseIdentity(text);
  } catch {
    return null;
  }
}

// Any member beyond the four secret keys marks the older single-record key-store entry.
export function isSingleRecordEntry(entryText: string): boolean {
  return Object.keys(parseObject(entryText)).some((key) => !isSecretKey(key));
}

export function splitIdentitySecret(fullText: string): { secret: string; meta: string } {
  const raw = parseObject(fullText);
  const secret: Record<string, unknown> = {};
  for (const key of SECRET_KEYS) if (key in raw) secret[key] = raw[key];
  const meta: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(raw)) if (!isSecretKey(key)) meta[key] = value;
  return { secret: JSON.stringify(secret), meta: JSON.stringify(meta) };
}

export function mergeIdentityParts(secretText: string, metaText: string | null): string {
  const meta = metaText === null ? {} : parseObject(metaText);
  return JSON.stringify({ ...meta, ...parseObject(secretText) });
}

// The identity as the page keeps it once the host holds the private keys.
export function withoutPrivateKeys(identity: Identity): Identity {
  const { privateKeyBytes: _signing, encryptionPrivateKeyBytes: _box, ...rest } = identity;
  return rest;
}

// The metadata file's text, in its fixed key order.
export function identityMetaText(identity: Identity): string {
  return JSON.stringify({
    username: identity.username,
    pfp: identity.pfp,
    servers: identity.servers ?? [],
    sessionTokens: identity.sessionTokens ?? {},
    favGifs: identity.favGifs ?? [],
    caretColor: identity.caretColor,
  });
}
