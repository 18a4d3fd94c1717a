// Whether the user may send to a friend at all.
import type { Friend } from "../../../core/store/appStore";

export type DmSendBlockedReason = "no-key" | "key-mismatch";

export function dmSendBlockedReason(
  friend: Pick<Friend, "encryptionPublicKey" | "crossServerKeyMismatch" | "safetyNumberVerified">,
): DmSendBlockedReason | null {
  if (!friend.encryptionPublicKey) return "no-key";
  if (friend.crossServerKeyMismatch && !friend.safetyNumberVerified) return "key-mismatch";
  return null;
}
