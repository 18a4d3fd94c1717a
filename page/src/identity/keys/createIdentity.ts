// A new identity: an Ed25519 signing pair from WebCrypto and a box pair from TweetNaCl,
// with its identity file sealed under the passphrase.
import nacl from "tweetnacl";
import { bytesToBase64, bytesToBase64Url } from "./encoding";
import { sealIdentityFile, type IdentityFile } from "./identityFile";
import type { Identity } from "../storage/identityRecord";

export async function createIdentity(
  username: string,
  pfp: string | undefined,
  passphrase: string,
): Promise<{ file: IdentityFile; identity: Identity }> {
  const pair = (await crypto.subtle.generateKey({ name: "Ed25519" }, true, ["sign", "verify"])) as CryptoKeyPair;
  const publicKey = bytesToBase64Url(new Uint8Array(await crypto.subtle.exportKey("raw", pair.publicKey)));
  const privateKeyBytes = new Uint8Array(await crypto.subtle.exportKey("pkcs8", pair.privateKey));
  const box = nacl.box.keyPair();
  const identity: Identity = {
    publicKey,
    username,
    pfp,
    privateKeyBytes,
    encryptionPublicKey: bytesToBase64(box.publicKey),
    encryptionPrivateKeyBytes: box.secretKey,
    servers: [],
    sessionTokens: {},
    favGifs: [],
  };
  if (pfp === undefined) delete identity.pfp;
  const file = await sealIdentityFile(identity, privateKeyBytes, box.secretKey, passphrase, false);
  return { file, identity };
}
