// The identity's two stores under the desktop host: the secret keys in the key store
// (account "identity") and everything else in the metadata file.
import nacl from "tweetnacl";
import { invokeHost } from "../../core/hostBridge";
import { bytesToBase64 } from "../keys/encoding";
import { isSingleRecordEntry, mergeIdentityParts, splitIdentitySecret } from "./identityRecord";

const ACCOUNT = "identity";

export const keychainGet = () => invokeHost<string | null>("keychain_get", { account: ACCOUNT });
export const keychainSet = (password: string) => invokeHost<null>("keychain_set", { account: ACCOUNT, password });
export const identityMetaGet = () => invokeHost<string | null>("identity_meta_get");
export const identityMetaSet = (meta: string) => invokeHost<null>("identity_meta_set", { meta });

// The metadata goes first: if the key-store write then fails, the old entry (or the legacy
// record) still holds everything and the next start repeats the move.
export async function storeIdentity(fullText: string): Promise<void> {
  const { secret, meta } = splitIdentitySecret(fullText);
  await identityMetaSet(meta);
  await keychainSet(secret);
}

function mergeWithMeta(secret: string, meta: string | null): string {
  try {
    return mergeIdentityParts(secret, meta);
  } catch {
    // An unreadable metadata file must not lock the user out of keys that are intact.
    return mergeIdentityParts(secret, null);
  }
}

/** The key store answered, with an entry that no retry can make readable. */
export class BrokenEntryError extends Error {}

export const BROKEN_ENTRY_TEXTS = {
  notARecord: "It is not the record Lumetta writes there.",
  incomplete: "It is missing parts of the identity.",
} as const;

function isJsonObject(text: string): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value);
  } catch {
    return false;
  }
}

export async function loadStoredIdentity(): Promise<string | null> {
  const entry = await keychainGet();
  if (entry === null) return null;
  if (!isJsonObject(entry)) throw new BrokenEntryError(BROKEN_ENTRY_TEXTS.notARecord);
  if (isSingleRecordEntry(entry)) {
    const { secret, meta } = splitIdentitySecret(entry);
    await identityMetaSet(meta);
    await keychainSet(secret);
    return mergeIdentityParts(secret, meta);
  }
  return mergeWithMeta(entry, await identityMetaGet());
}

export const wipeIdentity = () => invokeHost<null>("identity_wipe", { account: ACCOUNT });

// Gives an older identity its box key pair; answers the new public key, or null when the
// entry is missing or already has one.
export async function ensureEncryptionKey(): Promise<string | null> {
  const entry = await keychainGet();
  if (entry === null) return null;
  const secret = JSON.parse(entry) as Record<string, unknown>;
  if (typeof secret.encryptionPublicKey === "string" && secret.encryptionPublicKey !== "") return null;
  const pair = nacl.box.keyPair();
  const secretB64 = bytesToBase64(pair.secretKey);
  const publicB64 = bytesToBase64(pair.publicKey);
  await invokeHost<null>("load_encryption_key", { rawB64: secretB64 });
  await keychainSet(JSON.stringify({ ...secret, encryptionPublicKey: publicB64, encryptionPrivateKeyB64: secretB64 }));
  return publicB64;
}
