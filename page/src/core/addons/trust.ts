// Tells marketplace add-ons from others: an Ed25519 signature over the canonical JSON of
// the normalised add-on without its "signature".
import nacl from "tweetnacl";
import { TRUSTED_ADDON_KEYS } from "../outsideServices";
import { canonicalJson } from "./canonicalJson";
import type { Addon } from "./manifest";

export type AddonTrust = "verified" | "unsigned" | "unknown-key" | "invalid";
export type TrustedKeys = Readonly<Record<string, string>>;

export const TRUST_TEXT: Record<AddonTrust, string> = {
  verified: "Verified by the Lumetta marketplace",
  unsigned: "Installed from a file (not verified)",
  "unknown-key": "Signed by a publisher Lumetta does not know",
  invalid: "The signature does not match",
};

const BASE64_RE = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

function decodeBase64(text: string): Uint8Array | null {
  if (!BASE64_RE.test(text)) return null;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function signedMessage(addon: Addon): Uint8Array {
  const { signature: _signature, ...unsigned } = addon;
  // Copied so that the bytes are of this realm's Uint8Array, which the verifier insists on.
  return new Uint8Array(new TextEncoder().encode(canonicalJson(unsigned)));
}

export function addonTrust(addon: Addon, trusted: TrustedKeys = TRUSTED_ADDON_KEYS): AddonTrust {
  const signature = addon.signature;
  if (!signature) return "unsigned";
  if (!Object.hasOwn(trusted, signature.keyId)) return "unknown-key";
  const sig = decodeBase64(signature.sig);
  const key = decodeBase64(trusted[signature.keyId]);
  if (!sig || sig.length !== nacl.sign.signatureLength) return "invalid";
  if (!key || key.length !== nacl.sign.publicKeyLength) return "invalid";
  try {
    return nacl.sign.detached.verify(signedMessage(addon), sig, key) ? "verified" : "invalid";
  } catch {
    return "invalid";
  }
}
