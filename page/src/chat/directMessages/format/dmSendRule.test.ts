import { expect, test } from "vitest";
import { dmSendBlockedReason } from "./dmSendRule";

test.each([
  [{ encryptionPublicKey: "", crossServerKeyMismatch: false, safetyNumberVerified: false }, "no-key"],
  [{ encryptionPublicKey: "", crossServerKeyMismatch: true, safetyNumberVerified: true }, "no-key"],
  [{ encryptionPublicKey: "k", crossServerKeyMismatch: true, safetyNumberVerified: false }, "key-mismatch"],
  [{ encryptionPublicKey: "k", crossServerKeyMismatch: true, safetyNumberVerified: true }, null],
  [{ encryptionPublicKey: "k", crossServerKeyMismatch: false, safetyNumberVerified: false }, null],
])("%j → %s", (friend, reason) => {
  expect(dmSendBlockedReason(friend)).toBe(reason);
});
