// Logging out deletes the only copy of the key on this device, so it takes two steps and a
// typed confirmation.
import { useEffect, useState } from "react";
import { Button, ErrorLine, ModalDialog, TextField } from "../core/widgets";
import { useIdentity } from "./session/identityContext";
import { messageOr } from "./onboarding/onboardingTexts";
import "./identity.css";

const CONFIRM_WORD = "LOG OUT";

export function LogoutDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { identity, logout } = useIdentity();
  const [step, setStep] = useState<1 | 2>(1);
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (open) return;
    setStep(1);
    setTyped("");
    setError(null);
  }, [open]);

  const confirmed = typed.trim().toUpperCase() === CONFIRM_WORD;
  const close = () => {
    if (!busy) onClose();
  };

  async function submit() {
    if (!confirmed || busy) return;
    setBusy(true);
    setError(null);
    try {
      await logout();
    } catch (failure) {
      setError(messageOr(failure, "Could not log out."));
    } finally {
      setBusy(false);
    }
  }

  if (step === 1) {
    return (
      <ModalDialog open={open} onClose={close} title="Log out?" description="This removes your identity from this device.">
        <p className="identity-paragraph">
          Your identity is a key stored only on your devices. Lumetta has no password reset and no account recovery: if
          you log out without exporting your identity or syncing it to another device, you will not be able to get this
          account back.
        </p>
        <p className="identity-paragraph">Export it first from Settings, or sync it to your phone.</p>
        <div className="button-row">
          <ModalDialog.Cancel onPress={close} />
          <Button tone="danger" size="large" bold onClick={() => setStep(2)}>
            Continue
          </Button>
        </div>
      </ModalDialog>
    );
  }

  return (
    <ModalDialog
      open={open}
      onClose={close}
      title="Are you absolutely sure?"
      description={`Last step — logging out ${identity.username}.`}
    >
      <p className="identity-paragraph">Your key will be deleted from this device now. This cannot be undone.</p>
      <label className="logout-confirm-word">
        <span>
          Type <strong>{CONFIRM_WORD}</strong> to confirm
        </span>
        <TextField
          placeholder={CONFIRM_WORD}
          value={typed}
          readOnly={busy}
          autoCapitalize="characters"
          autoCorrect="off"
          spellCheck={false}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void submit();
          }}
        />
      </label>
      <ErrorLine text={error} />
      <div className="button-row">
        <Button tone="plain" size="large" bold disabled={busy} onClick={close}>
          Cancel
        </Button>
        <Button tone="danger" size="large" bold disabled={!confirmed || busy} onClick={() => void submit()}>
          {busy ? "Logging out…" : "Log out"}
        </Button>
      </div>
    </ModalDialog>
  );
}
