// The device-sync payload (version 1): the identity file's protection under a short code or
// the pairing token instead of a passphrase, both box-key members mandatory, and no picture
// or session tokens (the other device fetches the one and signs in again for the others).
import { base64ToBytes, bytesToBase64 } from "../keys/encoding";
import { deriveFileKey, open, seal } from "../keys/identityFile";
import type { Identity, ServerEntry } from "../storage/identityRecord";
import { requireMatchingKeys } from "../keys/keyPairCheck";

export const WRONG_CODE = "Wrong code or corrupted sync data";

export interface SyncPayload {
  version: 1;
  publicKey: string;
  username: string;
  encryptedPrivateKey: string;
  salt: string;
  iv: string;
  servers: ServerEntry[];
  caretColor?: string;
  encryptionPublicKey: string;
  encryptedEncryptionPrivateKey: string;
  encryptionKeyIv: string;
}

const randomBytes = (length: number) => crypto.getRandomValues(new Uint8Array(length));

export async function sealSyncPayload(
  identity: Pick<Identity, "publicKey" | "username" | "servers" | "caretColor" | "encryptionPublicKey">,
  signingKey: Uint8Array,
  boxKey: Uint8Array,
  code: string,
): Promise<SyncPayload> {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const boxIv = randomBytes(12);
  const key = await deriveFileKey(code, salt);
  const encryptedPrivateKey = await seal(key, iv, signingKey);
  const encryptedEncryptionPrivateKey = await seal(key, boxIv, boxKey);
  // Built member by member: the other device may rely on this order.
  const payload: SyncPayload = {
    version: 1,
    publicKey: identity.publicKey,
    username: identity.username,
    encryptedPrivateKey,
    salt: bytesToBase64(salt),
    iv: bytesToBase64(iv),
    servers: identity.servers ?? [],
    caretColor: identity.caretColor,
    encryptionPublicKey: identity.encryptionPublicKey ?? "",
    encryptedEncryptionPrivateKey,
    encryptionKeyIv: bytesToBase64(boxIv),
  };
  if (payload.caretColor === undefined) delete payload.caretColor;
  return payload;
}

// What the LAN flow checks before it tries the token.
export function isSyncPayloadShape(value: unknown): value is SyncPayload {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const payload = value as Record<string, unknown>;
  return (
    payload.version === 1 &&
    typeof payload.publicKey === "string" &&
    payload.publicKey !== "" &&
    typeof payload.encryptedPrivateKey === "string" &&
    payload.encryptedPrivateKey !== ""
  );
}

const isServerEntry = (value: unknown): value is ServerEntry => {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.id === "string" && typeof entry.name === "string" && typeof entry.url === "string";
};

// The payload comes from another device: a malformed server entry is left out rather than
// stored for the server list to trip over.
const serverList = (value: unknown): ServerEntry[] => (Array.isArray(value) ? value.filter(isServerEntry) : []);

function boxMember(value: unknown): Uint8Array<ArrayBuffer> {
  if (typeof value !== "string" || value === "") throw new Error(WRONG_CODE);
  try {
    return base64ToBytes(value);
  } catch {
    throw new Error(WRONG_CODE);
  }
}

export async function importSyncPayload(payload: SyncPayload, code: string): Promise<Identity> {
  // Malformed base64 fails here, before the slow key derivation.
  const salt = base64ToBytes(payload.salt);
  const iv = base64ToBytes(payload.iv);
  const sealedKey = base64ToBytes(payload.encryptedPrivateKey);
  if (typeof payload.encryptionPublicKey !== "string" || payload.encryptionPublicKey === "") throw new Error(WRONG_CODE);
  const boxIv = boxMember(payload.encryptionKeyIv);
  const sealedBoxKey = boxMember(payload.encryptedEncryptionPrivateKey);
  const key = await deriveFileKey(code, salt);
  const identity: Identity = {
    publicKey: payload.publicKey,
    username: typeof payload.username === "string" ? payload.username : "",
    privateKeyBytes: await open(key, iv, sealedKey, WRONG_CODE),
    encryptionPublicKey: payload.encryptionPublicKey,
    encryptionPrivateKeyBytes: await open(key, boxIv, sealedBoxKey, WRONG_CODE),
    servers: serverList(payload.servers),
    sessionTokens: {},
    favGifs: [],
  };
  if (typeof payload.caretColor === "string") identity.caretColor = payload.caretColor;
  await requireMatchingKeys(identity, WRONG_CODE);
  return identity;
}
