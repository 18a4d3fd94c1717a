// Hands the private keys an identity carries to the host, signing key first.
import { invokeHost } from "../../core/hostBridge";
import { bytesToBase64 } from "./encoding";
import type { Identity } from "../storage/identityRecord";

export async function loadKeysIntoHost(identity: Identity): Promise<void> {
  if (identity.privateKeyBytes) {
    await invokeHost<null>("load_signing_key", { pkcs8B64: bytesToBase64(identity.privateKeyBytes) });
  }
  if (identity.encryptionPrivateKeyBytes) {
    await invokeHost<null>("load_encryption_key", { rawB64: bytesToBase64(identity.encryptionPrivateKeyBytes) });
  }
}
