// What the other subsystems use of the identity.
export { IdentityGate } from "./IdentityGate";
export { useIdentity, type IdentityContextValue } from "./identityContext";
export { SessionProvider } from "./SessionProvider";
export { LogoutDialog } from "./LogoutDialog";
export { SafetyNumberDialog, type SafetyNumberDialogProps } from "./SafetyNumberDialog";
export { IdentityLoadErrorScreen } from "./IdentityLoadErrorScreen";
export { OnboardingScreen } from "./onboarding/OnboardingScreen";
export type { GifResult, Identity, ServerEntry } from "./identityRecord";
export {
  mergeIdentityParts,
  parseIdentity,
  serializeIdentity,
  splitIdentitySecret,
  withoutPrivateKeys,
} from "./identityRecord";
export { ensureEncryptionKey, loadStoredIdentity, storeIdentity, wipeIdentity } from "./identityStorage";
export { persistIdentity } from "./persistIdentity";
export { syncProfileToServers } from "./profileSync";
export { retryWithBackoff } from "./retryWithBackoff";
export { createIdentity } from "./createIdentity";
export { identityFileName, importIdentityFile, isIdentityFileShape, type IdentityFile } from "./identityFile";
export { exportIdentityFile, exportSyncPayload } from "./identityExport";
export { importSyncPayload, isSyncPayloadShape, type SyncPayload } from "./syncPayload";
export { SYNC_CODE_ALPHABET, generateSyncCode } from "./syncCode";
export { IdentityExportPanel } from "./IdentityExportPanel";
export { DeviceSyncDialog, type DeviceSyncDialogProps } from "./DeviceSyncDialog";
export { startLanPairing, type LanPairingCallbacks, type LanPairingSession } from "./lanPairing";
export { LanPairingScreen } from "./LanPairingScreen";
export { NO_SIGNING_KEY, signChallenge, signDm, signJoin, signMessage } from "./signing";
export { DECRYPT_FAILED, MALFORMED_ENVELOPE, NO_ENCRYPTION_KEY, decryptDm, encryptDm } from "./dmCrypto";
export { readStoredBoxKey, readStoredSigningKey } from "./storedKeys";
export { safetyNumber } from "./safetyNumber";
export { base64ToBytes, bytesToBase64, bytesToBase64Url } from "./encoding";
