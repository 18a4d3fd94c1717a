// Sealing and opening direct-message envelopes: nonce (24 bytes) then the NaCl box output,
// as one padded standard base64 text. The host does it when the page holds no box key.
import nacl from "tweetnacl";
import { invokeHost, isDesktopHost } from "../../core/hostBridge";
import { base64ToBytes, bytesToBase64, utf8Bytes, utf8Text } from "./encoding";

export const NO_ENCRYPTION_KEY = "No encryption key available";
export const MALFORMED_ENVELOPE = "Malformed DM envelope";
export const DECRYPT_FAILED = "Failed to decrypt message";

export async function encryptDm(
  boxKeyBytes: Uint8Array | undefined,
  recipientPublicKeyB64: string,
  plaintext: string,
): Promise<string> {
  if (!boxKeyBytes) {
    if (isDesktopHost) return invokeHost<string>("encrypt_dm", { recipientPublicKeyB64, plaintext });
    throw new Error(NO_ENCRYPTION_KEY);
  }
  const nonce = nacl.randomBytes(nacl.box.nonceLength);
  const sealed = nacl.box(utf8Bytes(plaintext), nonce, base64ToBytes(recipientPublicKeyB64), boxKeyBytes);
  const envelope = new Uint8Array(nonce.length + sealed.length);
  envelope.set(nonce);
  envelope.set(sealed, nonce.length);
  return bytesToBase64(envelope);
}

// `senderPublicKeyB64` is always the other party: the shared box key is the same both ways.
export async function decryptDm(
  boxKeyBytes: Uint8Array | undefined,
  senderPublicKeyB64: string,
  envelopeB64: string,
): Promise<string> {
  if (!boxKeyBytes) {
    if (isDesktopHost) return invokeHost<string>("decrypt_dm", { senderPublicKeyB64, envelopeB64 });
    throw new Error(NO_ENCRYPTION_KEY);
  }
  const envelope = base64ToBytes(envelopeB64);
  if (envelope.length < nacl.box.nonceLength) throw new Error(MALFORMED_ENVELOPE);
  const opened = nacl.box.open(
    envelope.subarray(nacl.box.nonceLength),
    envelope.subarray(0, nacl.box.nonceLength),
    base64ToBytes(senderPublicKeyB64),
    boxKeyBytes,
  );
  if (!opened) throw new Error(DECRYPT_FAILED);
  return utf8Text(opened);
}
