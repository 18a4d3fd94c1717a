import { Button } from "../../core/widgets/Button";
import { PassphraseField } from "../../core/widgets/TextField";
import "./onboarding.css";

export interface ImportPassphraseStepProps {
  username: string;
  passphrase: string;
  busy: boolean;
  onPassphrase(value: string): void;
  onUnlock(): void;
  onBack(): void;
}

export function ImportPassphraseStep(props: ImportPassphraseStepProps) {
  const { username, passphrase, busy, onPassphrase, onUnlock, onBack } = props;
  return (
    <div className="onboarding-column">
      <p className="onboarding-text">
        Identity: <strong>{username}</strong>
      </p>
      <PassphraseField
        placeholder="Passphrase..."
        value={passphrase}
        onChange={(event) => onPassphrase(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !busy) onUnlock();
        }}
      />
      <Button tone="accent" size="tall" disabled={busy} onClick={onUnlock}>
        {busy ? "Unlocking..." : "Unlock"}
      </Button>
      <Button tone="secondary" size="tall" onClick={onBack}>
        Back
      </Button>
    </div>
  );
}
