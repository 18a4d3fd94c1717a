import { PassphraseField } from "../../core/widgets/TextField";
import { columnStyle, primaryButtonStyle, secondaryButtonStyle } from "./onboardingStyles";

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
    <div style={columnStyle}>
      <p style={{ margin: 0 }}>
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
      <button type="button" style={primaryButtonStyle} disabled={busy} onClick={onUnlock}>
        {busy ? "Unlocking..." : "Unlock"}
      </button>
      <button type="button" style={secondaryButtonStyle} onClick={onBack}>
        Back
      </button>
    </div>
  );
}
