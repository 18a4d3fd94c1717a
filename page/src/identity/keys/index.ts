// The identity's keys for screens that sign or seal without the rest of the identity.
export { NO_SIGNING_KEY, signChallenge, signDm, signJoin, signMessage } from "./signing";
export { DECRYPT_FAILED, MALFORMED_ENVELOPE, NO_ENCRYPTION_KEY, decryptDm, encryptDm } from "./dmCrypto";
export { base64ToBytes, base64UrlToBytes, bytesToBase64, bytesToBase64Url, utf8Text } from "./encoding";
