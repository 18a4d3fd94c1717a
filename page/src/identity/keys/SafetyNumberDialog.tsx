// Shows the safety number of the user's and a friend's box keys, to compare through a
// channel both already trust.
import { useEffect, useState } from "react";
import type { Friend } from "../../core/store/appStore";
import { useAppStore } from "../../core/store/appStore";
import { ModalDialog } from "../../core/widgets";
import { safetyNumber } from "./safetyNumber";

export interface SafetyNumberDialogProps {
  open: boolean;
  onClose: () => void;
  ownBoxPublicKey: string | undefined;
  friend: Friend;
}

export function SafetyNumberDialog({ open, onClose, ownBoxPublicKey, friend }: SafetyNumberDialogProps) {
  const [number, setNumber] = useState<string | null>(null);
  const friendKey = friend.encryptionPublicKey;

  useEffect(() => {
    setNumber(null);
    if (!open || !ownBoxPublicKey || !friendKey) return;
    let current = true;
    safetyNumber(ownBoxPublicKey, friendKey)
      .then((value) => current && setNumber(value))
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [open, ownBoxPublicKey, friendKey]);

  const markVerified = () => {
    useAppStore.getState().markFriendVerified(friend.publicKey);
    onClose();
  };

  return (
    <ModalDialog
      open={open}
      onClose={onClose}
      title={`Verify ${friend.username}`}
      description="Compare this number with your friend through a call, in person, or another app you already trust — never by sending it through this app's own chat, since that's exactly what's being verified. If the numbers match, no one is intercepting your messages."
    >
      <div
        data-testid="safety-number"
        style={{ fontFamily: "monospace", fontSize: 24, letterSpacing: "0.15em", textAlign: "center", padding: "12px 0" }}
      >
        {number ?? "…"}
      </div>
      {friend.safetyNumberVerified && <p style={{ margin: 0, color: "var(--green10, #30a46c)" }}>Already verified ✓</p>}
      {friend.crossServerKeyMismatch && (
        <p style={{ margin: 0, color: "var(--red10, #f44)" }}>
          This contact's key differs between servers you share — extra reason to verify before trusting this
          conversation.
        </p>
      )}
      <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
        <ModalDialog.Cancel onPress={onClose} label="Close" />
        <button
          type="button"
          disabled={number === null}
          onClick={markVerified}
          style={{
            padding: "8px 16px",
            borderRadius: 8,
            border: "none",
            background: "var(--green9, #30a46c)",
            color: "#fff",
            fontWeight: 600,
            cursor: number === null ? "default" : "pointer",
            opacity: number === null ? 0.5 : 1,
          }}
        >
          Numbers Match — Mark Verified
        </button>
      </div>
    </ModalDialog>
  );
}
