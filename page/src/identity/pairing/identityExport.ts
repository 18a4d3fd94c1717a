// Taking the identity off this computer: the identity file (settings) and the device-sync
// payload. Under the desktop host the page holds no private key, so both are read back from
// the key-store entry only when the user asks.
import { isDesktopHost } from "../../core/hostBridge";
import { sealIdentityFile, type IdentityFile } from "../keys/identityFile";
import type { Identity } from "../storage/identityRecord";
import { requireMatchingKeys } from "../keys/keyPairCheck";
import { readStoredBoxKey, readStoredSigningKey } from "../keys/storedKeys";
import { sealSyncPayload, type SyncPayload } from "./syncPayload";

export const EXPORT_UNAVAILABLE = "Identity export is not available in this context";
export const SYNC_UNAVAILABLE = "Device sync is not available in this context";

async function privateKeysOf(identity: Identity, unavailable: string): Promise<{ signing: Uint8Array; box: Uint8Array }> {
  const signing = identity.privateKeyBytes ?? (isDesktopHost ? await readStoredSigningKey() : undefined);
  const box = identity.encryptionPrivateKeyBytes ?? (isDesktopHost ? await readStoredBoxKey() : undefined);
  if (!signing || !box) throw new Error(unavailable);
  // A key-store entry left by another identity would give a backup that never imports.
  await requireMatchingKeys({ ...identity, privateKeyBytes: signing, encryptionPrivateKeyBytes: box }, unavailable);
  return { signing, box };
}

export async function exportIdentityFile(identity: Identity, passphrase: string): Promise<IdentityFile> {
  const { signing, box } = await privateKeysOf(identity, EXPORT_UNAVAILABLE);
  return sealIdentityFile(identity, signing, box, passphrase, true);
}

export async function exportSyncPayload(identity: Identity, code: string): Promise<SyncPayload> {
  const { signing, box } = await privateKeysOf(identity, SYNC_UNAVAILABLE);
  return sealSyncPayload(identity, signing, box, code);
}
