// Logging out deletes the only copy of the key on this device, so it takes two steps and a
// typed confirmation.
import { useEffect, useState } from "react";
import { ModalDialog } from "../core/widgets";
import { useIdentity } from "./session/identityContext";
import { errorStyle, inputStyle } from "./onboarding/onboardingStyles";
import { messageOr } from "./onboarding/onboardingTexts";

const CONFIRM_WORD = "LOG OUT";

const dangerButtonStyle = {
  padding: "8px 16px",
  borderRadius: 8,
  border: "none",
  background: "var(--red9, #e5484d)",
  color: "#fff",
  fontWeight: 600,
  cursor: "pointer",
} as const;

const rowStyle = { display: "flex", justifyContent: "flex-end", gap: 8 } as const;
const paragraphStyle = { margin: 0, fontSize: 14, lineHeight: 1.5 } as const;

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
        <p style={paragraphStyle}>
          Your identity is a key stored only on your devices. Lumetta has no password reset and no account recovery: if
          you log out without exporting your identity or syncing it to another device, you will not be able to get this
          account back.
        </p>
        <p style={paragraphStyle}>Export it first from Settings, or sync it to your phone.</p>
        <div style={rowStyle}>
          <ModalDialog.Cancel onPress={close} />
          <button type="button" style={dangerButtonStyle} onClick={() => setStep(2)}>
            Continue
          </button>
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
      <p style={paragraphStyle}>Your key will be deleted from this device now. This cannot be undone.</p>
      <label style={{ display: "flex", flexDirection: "column", gap: 6, fontSize: 14 }}>
        <span>
          Type <strong>{CONFIRM_WORD}</strong> to confirm
        </span>
        <input
          style={{ ...inputStyle, textTransform: "uppercase" }}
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
      {error && (
        <p role="alert" style={errorStyle}>
          {error}
        </p>
      )}
      <div style={rowStyle}>
        <button
          type="button"
          disabled={busy}
          onClick={close}
          style={{ ...dangerButtonStyle, background: "transparent", border: "1px solid var(--borderColor, #333)", color: "var(--color, #eee)" }}
        >
          Cancel
        </button>
        <button
          type="button"
          style={{ ...dangerButtonStyle, opacity: confirmed ? 1 : 0.5 }}
          disabled={!confirmed || busy}
          onClick={() => void submit()}
        >
          {busy ? "Logging out…" : "Log out"}
        </button>
      </div>
    </ModalDialog>
  );
}
