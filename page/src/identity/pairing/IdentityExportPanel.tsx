// The settings row that downloads a passphrase-protected backup of the identity.
import { useState } from "react";
import { exportIdentityFile } from "./identityExport";
import { identityFileName } from "../keys/identityFile";
import type { Identity } from "../storage/identityRecord";
import { downloadText } from "../onboarding/fileHelpers";
import { PassphraseField } from "../../core/widgets/TextField";
import { Button } from "../../core/widgets/Button";
import { ErrorLine } from "../../core/widgets/ErrorLine";
import "./pairing.css";
import { messageOr } from "../onboarding/onboardingTexts";


export function IdentityExportPanel({ identity }: { identity: Identity }) {
  const [expanded, setExpanded] = useState(false);
  const [passphrase, setPassphrase] = useState("");
  const [confirm, setConfirm] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const collapse = () => {
    setExpanded(false);
    setPassphrase("");
    setConfirm("");
    setError(null);
  };

  async function download() {
    if (passphrase === "" || busy) return;
    if (passphrase !== confirm) return setError("Passphrases do not match");
    if (passphrase.length < 4) return setError("Passphrase must be at least 4 characters");
    setBusy(true);
    setError(null);
    try {
      const file = await exportIdentityFile(identity, passphrase);
      downloadText(JSON.stringify(file, null, 2), identityFileName(identity.username), "application/json");
      collapse();
    } catch (failure) {
      // The fields stay filled so that the user can try again.
      setError(messageOr(failure, "Export failed"));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="identity-export" data-testid="identity-export">
      <div className="identity-export-row">
        <div>
          <div className="identity-export-title">Identity file</div>
          <div className="identity-export-text">A passphrase-protected backup of your identity.</div>
        </div>
        {!expanded && (
          <Button tone="secondary" size="tallSmall" onClick={() => setExpanded(true)}>
            Export
          </Button>
        )}
      </div>
      {expanded && (
        <>
          <PassphraseField placeholder="Passphrase…" value={passphrase} onChange={(event) => setPassphrase(event.target.value)} />
          <PassphraseField
            placeholder="Confirm passphrase…"
            value={confirm}
            onChange={(event) => setConfirm(event.target.value)}
            onEnter={() => void download()}
          />
          <div className="identity-export-buttons">
            <Button tone="accent" size="tallSmall" disabled={passphrase === "" || busy} onClick={() => void download()}>
              {busy ? "…" : "Download"}
            </Button>
            <Button tone="secondary" size="tallSmall" onClick={collapse}>
              Cancel
            </Button>
          </div>
          <ErrorLine text={error} />
        </>
      )}
    </div>
  );
}
