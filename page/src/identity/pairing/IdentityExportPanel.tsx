// The settings row that downloads a passphrase-protected backup of the identity.
import { useState, type CSSProperties } from "react";
import { exportIdentityFile } from "./identityExport";
import { identityFileName } from "../keys/identityFile";
import type { Identity } from "../storage/identityRecord";
import { downloadText } from "../onboarding/fileHelpers";
import { PassphraseField } from "../../core/widgets/TextField";
import { errorStyle, primaryButtonStyle, secondaryButtonStyle } from "../onboarding/onboardingStyles";
import { messageOr } from "../onboarding/onboardingTexts";

const rowStyle: CSSProperties = { display: "flex", alignItems: "center", justifyContent: "space-between", gap: 12 };
const smallButton: CSSProperties = { height: 32, padding: "0 12px", fontSize: 13 };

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
    <div style={{ display: "flex", flexDirection: "column", gap: 8 }} data-testid="identity-export">
      <div style={rowStyle}>
        <div>
          <div style={{ fontWeight: 600 }}>Identity file</div>
          <div style={{ fontSize: 13, opacity: 0.7 }}>A passphrase-protected backup of your identity.</div>
        </div>
        {!expanded && (
          <button type="button" style={{ ...secondaryButtonStyle, ...smallButton }} onClick={() => setExpanded(true)}>
            Export
          </button>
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
          <div style={{ display: "flex", gap: 8 }}>
            <button
              type="button"
              style={{ ...primaryButtonStyle, ...smallButton }}
              disabled={passphrase === "" || busy}
              onClick={() => void download()}
            >
              {busy ? "…" : "Download"}
            </button>
            <button type="button" style={{ ...secondaryButtonStyle, ...smallButton }} onClick={collapse}>
              Cancel
            </button>
          </div>
          {error && (
            <p role="alert" style={errorStyle}>
              {error}
            </p>
          )}
        </>
      )}
    </div>
  );
}
