// The four signers. Under the desktop host without key bytes the host signs; with key bytes
// the page signs itself with WebCrypto. Both give the same 86-character base64url text.
import { invokeHost, isDesktopHost } from "../../core/hostBridge";
import { bytesToBase64Url, utf8Bytes } from "./encoding";

export const NO_SIGNING_KEY = "No signing key available";
export const REFUSED_CHALLENGE =
  "Refused to sign in: the server's challenge has the form of a signed message, direct message or join request";

// Each byte array is imported once; the entry goes with the identity that held it.
const importedKeys = new WeakMap<Uint8Array, Promise<CryptoKey>>();

function signingKeyFor(keyBytes: Uint8Array): Promise<CryptoKey> {
  let key = importedKeys.get(keyBytes);
  if (!key) {
    key = crypto.subtle.importKey("pkcs8", Uint8Array.from(keyBytes), { name: "Ed25519" }, false, ["sign"]);
    importedKeys.set(keyBytes, key);
    // A failed import is not kept, so a later call can try again.
    key.catch(() => importedKeys.delete(keyBytes));
  }
  return key;
}

async function signPayload(keyBytes: Uint8Array | undefined, payload: string): Promise<string> {
  if (!keyBytes) {
    if (isDesktopHost) return invokeHost<string>("sign_payload", { payload });
    throw new Error(NO_SIGNING_KEY);
  }
  const key = await signingKeyFor(keyBytes);
  const signature = await crypto.subtle.sign({ name: "Ed25519" }, key, utf8Bytes(payload));
  return bytesToBase64Url(new Uint8Array(signature));
}

export const messageSignedString = (channelId: string, timestamp: string, content: string) =>
  `${channelId}:${timestamp}:${content}`;
export const dmSignedString = (recipientKey: string, time: string, envelope: string) =>
  `dm:${recipientKey}:${time}:${envelope}`;
export const joinSignedString = (publicKey: string, time: string) => `join:${publicKey}:${time}`;

export function signMessage(
  keyBytes: Uint8Array | undefined,
  content: string,
  channelId: string,
  timestamp: string,
): Promise<string> {
  return signPayload(keyBytes, messageSignedString(channelId, timestamp, content));
}

export function signDm(
  keyBytes: Uint8Array | undefined,
  envelope: string,
  recipientKey: string,
  time: string,
): Promise<string> {
  return signPayload(keyBytes, dmSignedString(recipientKey, time, envelope));
}

export function signJoin(keyBytes: Uint8Array | undefined, publicKey: string, time: string): Promise<string> {
  return signPayload(keyBytes, joinSignedString(publicKey, time));
}

// Longer than any time text a server reads as the message's timestamp.
const MAX_TIME_TEXT = 64;

/**
 * True when some split of the text reads as "<channelId>:<time>:<content>", the signed form of a
 * channel message: a part between two colons that parses as a time.
 */
export function hasChannelMessageForm(text: string): boolean {
  const colons: number[] = [];
  for (let i = text.indexOf(":"); i >= 0; i = text.indexOf(":", i + 1)) colons.push(i);
  for (let a = 0; a < colons.length; a += 1) {
    for (let b = a + 1; b < colons.length && colons[b]! - colons[a]! - 1 <= MAX_TIME_TEXT; b += 1) {
      const middle = text.slice(colons[a]! + 1, colons[b]!);
      if (middle.trim() !== "" && !Number.isNaN(Date.parse(middle))) return true;
    }
  }
  return false;
}

/** True when a challenge text could also serve as the signature of a request of another kind. */
export const hasSignedRequestForm = (text: string) =>
  text.startsWith("dm:") || text.startsWith("join:") || hasChannelMessageForm(text);

// A server picks the challenge text, so it must not be able to pick one whose signature is also
// that of a channel message, a direct message or a join, valid on any other server.
export async function signChallenge(keyBytes: Uint8Array | undefined, challenge: string): Promise<string> {
  if (hasSignedRequestForm(challenge)) throw new Error(REFUSED_CHALLENGE);
  return signPayload(keyBytes, challenge);
}
