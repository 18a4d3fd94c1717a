// What the other subsystems use of the identity.
export { IdentityGate } from "./IdentityGate";
export { useIdentity, IdentityContext, type IdentityContextValue } from "./session/identityContext";
export { useIdentityStore, currentIdentity } from "./identityStore";
export { SessionProvider } from "./session/SessionProvider";
export { LogoutDialog } from "./LogoutDialog";
export { SafetyNumberDialog, type SafetyNumberDialogProps } from "./keys/SafetyNumberDialog";
export { IdentityLoadErrorScreen } from "./onboarding/IdentityLoadErrorScreen";
export { OnboardingScreen } from "./onboarding/OnboardingScreen";
export type { Identity, ServerEntry } from "./storage/identityRecord";
export {
  mergeIdentityParts,
  parseIdentity,
  serializeIdentity,
  splitIdentitySecret,
  withoutPrivateKeys,
} from "./storage/identityRecord";
export { ensureEncryptionKey, loadStoredIdentity, storeIdentity, wipeIdentity } from "./storage/identityStorage";
export { persistIdentity } from "./storage/persistIdentity";
export { syncProfileToServers } from "./profileSync";
export { retryWithBackoff } from "./storage/retryWithBackoff";
export { createIdentity } from "./keys/createIdentity";
export { identityFileName, importIdentityFile, isIdentityFileShape, type IdentityFile } from "./keys/identityFile";
export { exportIdentityFile, exportSyncPayload } from "./pairing/identityExport";
export { importSyncPayload, isSyncPayloadShape, type SyncPayload } from "./pairing/syncPayload";
export { SYNC_CODE_ALPHABET, generateSyncCode } from "./pairing/syncCode";
export { IdentityExportPanel } from "./pairing/IdentityExportPanel";
export { DeviceSyncDialog, type DeviceSyncDialogProps } from "./pairing/DeviceSyncDialog";
export { startLanPairing, type LanPairingCallbacks, type LanPairingSession } from "./pairing/lanPairing";
export { NO_SIGNING_KEY, signChallenge, signDm, signJoin, signMessage } from "./keys/signing";
export { DECRYPT_FAILED, MALFORMED_ENVELOPE, NO_ENCRYPTION_KEY, decryptDm, encryptDm } from "./keys/dmCrypto";
export { readStoredBoxKey, readStoredSigningKey } from "./keys/storedKeys";
export { safetyNumber } from "./keys/safetyNumber";
export { base64ToBytes, base64UrlToBytes, bytesToBase64, bytesToBase64Url, utf8Text } from "./keys/encoding";
