import { Button } from "../../core/widgets/Button";
import { PassphraseField } from "../../core/widgets/TextField";
import "./onboarding.css";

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
    <div className="onboarding-column">
      <PassphraseField placeholder="Passphrase..." value={passphrase} onChange={(event) => onPassphrase(event.target.value)} />
      <PassphraseField
        placeholder="Confirm passphrase..."
        value={confirm}
        onChange={(event) => onConfirm(event.target.value)}
        onEnter={onCreate}
      />
      <p className="onboarding-hint onboarding-passphrase-hint">
        Your passphrase encrypts your private key. Store your identity file safely — you'll need both to recover
        access on another device.
      </p>
      <Button tone="accent" size="tall" disabled={busy || passphrase === ""} onClick={onCreate}>
        {busy ? "Creating..." : "Create Identity"}
      </Button>
      <Button tone="secondary" size="tall" onClick={onBack}>
        Back
      </Button>
    </div>
  );
}
