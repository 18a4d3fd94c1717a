// The passphrase-protected identity file (version 1): PBKDF2-SHA-256 over the passphrase,
// AES-GCM-256 sealing each private key under its own vector.
import { base64ToBytes, bytesToBase64, utf8Bytes } from "./encoding";
import type { Identity, ServerEntry } from "../storage/identityRecord";
import { requireMatchingKeys } from "./keyPairCheck";

export const WRONG_PASSPHRASE = "Wrong passphrase or corrupted identity file";
const PBKDF2_ITERATIONS = 310_000;

export interface IdentityFile {
  version: 1;
  publicKey: string;
  username: string;
  pfp?: string;
  encryptedPrivateKey: string;
  salt: string;
  iv: string;
  encryptionPublicKey?: string;
  encryptedEncryptionPrivateKey?: string;
  encryptionKeyIv?: string;
  servers?: ServerEntry[];
  sessionTokens?: Record<string, string>;
  favGifs?: Identity["favGifs"];
}

const randomBytes = (length: number) => crypto.getRandomValues(new Uint8Array(length));

export async function deriveFileKey(passphrase: string, salt: Uint8Array): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey("raw", utf8Bytes(passphrase), "PBKDF2", false, ["deriveKey"]);
  return crypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: Uint8Array.from(salt), iterations: PBKDF2_ITERATIONS },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export async function seal(key: CryptoKey, iv: Uint8Array, data: Uint8Array): Promise<string> {
  const sealed = await crypto.subtle.encrypt({ name: "AES-GCM", iv: Uint8Array.from(iv) }, key, Uint8Array.from(data));
  return bytesToBase64(new Uint8Array(sealed));
}

export async function open(
  key: CryptoKey,
  iv: Uint8Array<ArrayBuffer>,
  data: Uint8Array<ArrayBuffer>,
  failure = WRONG_PASSPHRASE,
): Promise<Uint8Array> {
  try {
    return new Uint8Array(await crypto.subtle.decrypt({ name: "AES-GCM", iv }, key, data));
  } catch {
    throw new Error(failure);
  }
}

// Builds the file for an identity that holds both private keys.
export async function sealIdentityFile(
  identity: Pick<Identity, "publicKey" | "username" | "pfp" | "encryptionPublicKey" | "servers">,
  signingKey: Uint8Array,
  boxKey: Uint8Array,
  passphrase: string,
  withServers: boolean,
): Promise<IdentityFile> {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const boxIv = randomBytes(12);
  const key = await deriveFileKey(passphrase, salt);
  const file: IdentityFile = {
    version: 1,
    publicKey: identity.publicKey,
    username: identity.username,
    pfp: identity.pfp,
    encryptedPrivateKey: await seal(key, iv, signingKey),
    salt: bytesToBase64(salt),
    iv: bytesToBase64(iv),
    encryptionPublicKey: identity.encryptionPublicKey,
    encryptedEncryptionPrivateKey: await seal(key, boxIv, boxKey),
    encryptionKeyIv: bytesToBase64(boxIv),
    servers: withServers ? identity.servers : undefined,
  };
  for (const name of ["pfp", "encryptionPublicKey", "servers"] as const) {
    if (file[name] === undefined) delete file[name];
  }
  return file;
}

// Onboarding has already checked "version", "publicKey" and "encryptedPrivateKey".
export async function importIdentityFile(file: IdentityFile, passphrase: string): Promise<Identity> {
  // Malformed base64 fails here, before the slow key derivation.
  const salt = base64ToBytes(file.salt);
  const iv = base64ToBytes(file.iv);
  const sealedKey = base64ToBytes(file.encryptedPrivateKey);
  const key = await deriveFileKey(passphrase, salt);
  const privateKeyBytes = await open(key, iv, sealedKey);
  const hasBoxKey = Boolean(file.encryptionPublicKey && file.encryptedEncryptionPrivateKey && file.encryptionKeyIv);
  const identity: Identity = {
    publicKey: file.publicKey,
    username: file.username ?? "",
    privateKeyBytes,
    encryptionPublicKey: hasBoxKey ? file.encryptionPublicKey : "",
    servers: file.servers ?? [],
    sessionTokens: file.sessionTokens ?? {},
    favGifs: file.favGifs ?? [],
  };
  if (file.pfp !== undefined) identity.pfp = file.pfp;
  if (hasBoxKey) {
    const boxIv = base64ToBytes(file.encryptionKeyIv!);
    const sealedBoxKey = base64ToBytes(file.encryptedEncryptionPrivateKey!);
    identity.encryptionPrivateKeyBytes = await open(key, boxIv, sealedBoxKey);
  }
  await requireMatchingKeys(identity, WRONG_PASSPHRASE);
  return identity;
}

export function isIdentityFileShape(value: unknown): value is IdentityFile {
  if (typeof value !== "object" || value === null) return false;
  const file = value as Record<string, unknown>;
  return (
    file.version === 1 &&
    typeof file.publicKey === "string" &&
    file.publicKey !== "" &&
    typeof file.encryptedPrivateKey === "string" &&
    file.encryptedPrivateKey !== ""
  );
}

export const identityFileName = (username: string) => `lumetta-identity-${username}.json`;
