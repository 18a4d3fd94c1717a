// An imported identity is taken only when each private key belongs to the public key stated
// beside it: a file or payload pairing one identity's name with another's keys would sign
// and open messages as someone else.
import nacl from "tweetnacl";
import { base64ToBytes, base64UrlToBytes } from "./encoding";
import type { Identity } from "../storage/identityRecord";

const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, i) => byte === b[i]);

export async function signingKeyMatches(pkcs8: Uint8Array, publicKey: string): Promise<boolean> {
  try {
    const key = await crypto.subtle.importKey("pkcs8", Uint8Array.from(pkcs8), { name: "Ed25519" }, true, ["sign"]);
    // The private key's JWK carries the public key it derives ("x").
    const { x } = await crypto.subtle.exportKey("jwk", key);
    return typeof x === "string" && sameBytes(base64UrlToBytes(x), base64UrlToBytes(publicKey));
  } catch {
    return false;
  }
}

export function boxKeyMatches(secretKey: Uint8Array, publicKeyB64: string): boolean {
  try {
    if (secretKey.length !== nacl.box.secretKeyLength) return false;
    return sameBytes(nacl.box.keyPair.fromSecretKey(Uint8Array.from(secretKey)).publicKey, base64ToBytes(publicKeyB64));
  } catch {
    return false;
  }
}

// Throws `failure` unless the signing key, and the box key when there is one, match.
export async function requireMatchingKeys(identity: Identity, failure: string): Promise<void> {
  const signing = identity.privateKeyBytes;
  if (!signing || !(await signingKeyMatches(signing, identity.publicKey))) throw new Error(failure);
  const box = identity.encryptionPrivateKeyBytes;
  if (box && !boxKeyMatches(box, identity.encryptionPublicKey ?? "")) throw new Error(failure);
}
