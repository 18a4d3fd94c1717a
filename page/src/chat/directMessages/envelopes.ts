// Opening relay entries into conversation entries. An envelope that does not open becomes a
// placeholder text without a reference, so it offers no actions.
import type { DmEntry } from "../../core/store/appStore";
import { decryptDm } from "../../identity";
import { dmRef } from "./format";
import type { RelayEntry } from "./relayApi";

export const UNDECRYPTABLE_TEXT = "[Unable to decrypt message]";

export interface BoxKeys {
  /** The page's own box secret key, absent under the host (which then opens the envelope). */
  encryptionPrivateKeyBytes?: Uint8Array;
}

export async function openRelayEntry(entry: RelayEntry, keys: BoxKeys, friendBoxKey: string): Promise<DmEntry> {
  const base = {
    id: entry.id,
    senderId: entry.senderId,
    recipientId: entry.recipientId,
    timestamp: typeof entry.timestamp === "string" ? entry.timestamp : "",
    signature: typeof entry.signature === "string" ? entry.signature : "",
  };
  try {
    if (!friendBoxKey) throw new Error("no key");
    const content = await decryptDm(keys.encryptionPrivateKeyBytes, friendBoxKey, entry.content);
    return { ...base, content, ref: dmRef(entry.content) };
  } catch {
    return { ...base, content: UNDECRYPTABLE_TEXT };
  }
}

export const openRelayEntries = (entries: readonly RelayEntry[], keys: BoxKeys, friendBoxKey: string) =>
  Promise.all(entries.map((entry) => openRelayEntry(entry, keys, friendBoxKey)));
