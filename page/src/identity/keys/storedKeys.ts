// Under the desktop host the page holds no private key; the export and device sync read
// them back from the key-store entry when the user asks for them.
import { base64ToBytes } from "./encoding";
import { keychainGet } from "../storage/identityStorage";

async function readStoredKey(member: "privateKeyB64" | "encryptionPrivateKeyB64"): Promise<Uint8Array | undefined> {
  const entry = await keychainGet();
  if (entry === null) return undefined;
  const value = (JSON.parse(entry) as Record<string, unknown>)[member];
  return typeof value === "string" && value !== "" ? base64ToBytes(value) : undefined;
}

export const readStoredSigningKey = () => readStoredKey("privateKeyB64");
export const readStoredBoxKey = () => readStoredKey("encryptionPrivateKeyB64");
