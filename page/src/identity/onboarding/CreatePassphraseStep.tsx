import { PassphraseField } from "../../core/widgets/TextField";
import { columnStyle, primaryButtonStyle, secondaryButtonStyle } from "./onboardingStyles";

export interface CreatePassphraseStepProps {
  passphrase: string;
  confirm: string;
  busy: boolean;
  onPassphrase(value: string): void;
  onConfirm(value: string): void;
  onCreate(): void;
  onBack(): void;
}

export function CreatePassphraseStep(props: CreatePassphraseStepProps) {
  const { passphrase, confirm, busy, onPassphrase, onConfirm, onCreate, onBack } = props;
  return (
    <div style={columnStyle}>
      <PassphraseField placeholder="Passphrase..." value={passphrase} onChange={(event) => onPassphrase(event.target.value)} />
      <PassphraseField
        placeholder="Confirm passphrase..."
        value={confirm}
        onChange={(event) => onConfirm(event.target.value)}
        onEnter={onCreate}
      />
      <p style={{ margin: 0, fontSize: 12, opacity: 0.7, lineHeight: 1.5 }}>
        Your passphrase encrypts your private key. Store your identity file safely — you'll need both to recover
        access on another device.
      </p>
      <button type="button" style={primaryButtonStyle} disabled={busy || passphrase === ""} onClick={onCreate}>
        {busy ? "Creating..." : "Create Identity"}
      </button>
      <button type="button" style={secondaryButtonStyle} onClick={onBack}>
        Back
      </button>
    </div>
  );
}
