// Writes a changed identity to its stores and into the gate's state.
import { isDesktopHost } from "../../core/hostBridge";
import { loadKeysIntoHost } from "../keys/hostKeys";
import { identityMetaText, serializeIdentity, withoutPrivateKeys, type Identity } from "./identityRecord";
import { identityMetaSet, storeIdentity } from "./identityStorage";
import { useIdentityStore } from "../identityStore";
import { removeLegacyIdentity, writeLegacyIdentity } from "./legacyStore";

// The state takes the identity at once. It rejects when a store or a key load failed; an
// identity that carries private keys keeps them in the page until the host holds them, so
// a failure loses nothing. Ignored while a logout is running.
export async function persistIdentity(identity: Identity): Promise<void> {
  const store = useIdentityStore.getState();
  if (store.loggingOut) return;
  store.setIdentity(identity);
  if (!isDesktopHost) {
    writeLegacyIdentity(serializeIdentity(identity));
    return;
  }
  if (identity.privateKeyBytes) {
    await storeIdentity(serializeIdentity(identity));
    await loadKeysIntoHost(identity);
    removeLegacyIdentity();
    dropPrivateKeys(identity.publicKey);
    return;
  }
  if (identity.username) await identityMetaSet(identityMetaText(identity));
}

// The host now signs and seals; the page forgets the key bytes of that identity.
function dropPrivateKeys(publicKey: string): void {
  const { identity, setIdentity } = useIdentityStore.getState();
  if (identity?.publicKey === publicKey && (identity.privateKeyBytes || identity.encryptionPrivateKeyBytes)) {
    setIdentity(withoutPrivateKeys(identity));
  }
}

// The context's operations: a failed write is not shown, the state keeps the change.
export function persistQuietly(identity: Identity): void {
  persistIdentity(identity).catch(() => {});
}
