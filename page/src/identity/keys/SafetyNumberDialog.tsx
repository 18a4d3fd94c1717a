// Shows the safety number of the user's and a friend's box keys, to compare through a
// channel both already trust.
import { useEffect, useState } from "react";
import type { Friend } from "../../core/store/appStore";
import { useAppStore } from "../../core/store/appStore";
import { Button, ModalDialog } from "../../core/widgets";
import { safetyNumber } from "./safetyNumber";
import "../identity.css";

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
      <div data-testid="safety-number" className="safety-number">
        {number ?? "…"}
      </div>
      {friend.safetyNumberVerified && <p className="safety-verified">Already verified ✓</p>}
      {friend.crossServerKeyMismatch && (
        <p className="safety-key-mismatch">
          This contact's key differs between servers you share — extra reason to verify before trusting this
          conversation.
        </p>
      )}
      <div className="button-row">
        <ModalDialog.Cancel onPress={onClose} label="Close" />
        <Button tone="success" size="large" bold disabled={number === null} onClick={markVerified}>
          Numbers Match — Mark Verified
        </Button>
      </div>
    </ModalDialog>
  );
}
