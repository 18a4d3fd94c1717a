// Shown when the credential store answered but its identity entry cannot be used: trying again
// would only read the same entry, so the screen says what is wrong and offers the ways out.
import { useState } from "react";
import { columnStyle, inputStyle, primaryButtonStyle, screenStyle, secondaryButtonStyle } from "./onboardingStyles";

export const NEW_IDENTITY_WORD = "NEW IDENTITY";

export interface BrokenIdentityScreenProps {
  reason: string;
  /** Both ways out lead to onboarding, whose identity replaces the damaged entry. */
  onImport(): void;
  onNewIdentity(): void;
}

export function BrokenIdentityScreen({ reason, onImport, onNewIdentity }: BrokenIdentityScreenProps) {
  const [confirming, setConfirming] = useState(false);
  const [typed, setTyped] = useState("");
  const confirmed = typed.trim().toUpperCase() === NEW_IDENTITY_WORD;
  return (
    <div data-testid="identity-broken" style={screenStyle}>
      <div style={{ ...columnStyle, maxWidth: 440, textAlign: "center" }}>
        <h2 style={{ margin: 0, fontSize: 20 }}>Your saved identity can’t be used</h2>
        <p style={{ margin: 0, opacity: 0.8, lineHeight: 1.5 }}>
          The identity in this computer’s credential store is damaged. {reason} Trying again won’t change that.
        </p>
        <p style={{ margin: 0, opacity: 0.8, lineHeight: 1.5 }}>
          If you have your identity file, import it to get your account back. Otherwise you can start a new identity:
          the damaged one is replaced and can’t be recovered on this computer.
        </p>
        {!confirming ? (
          <>
            <button type="button" style={primaryButtonStyle} onClick={onImport}>
              Import from file
            </button>
            <button type="button" style={secondaryButtonStyle} onClick={() => setConfirming(true)}>
              Start a new identity
            </button>
          </>
        ) : (
          <>
            <label style={{ display: "flex", flexDirection: "column", gap: 6, fontSize: 13 }}>
              <span>
                Type <strong>{NEW_IDENTITY_WORD}</strong> to confirm
              </span>
              <input
                style={inputStyle}
                placeholder={NEW_IDENTITY_WORD}
                value={typed}
                autoFocus
                onChange={(event) => setTyped(event.target.value.toUpperCase())}
                onKeyDown={(event) => {
                  if (event.key === "Enter" && confirmed) onNewIdentity();
                }}
              />
            </label>
            <button type="button" style={primaryButtonStyle} disabled={!confirmed} onClick={onNewIdentity}>
              Start new identity
            </button>
            <button
              type="button"
              style={secondaryButtonStyle}
              onClick={() => {
                setConfirming(false);
                setTyped("");
              }}
            >
              Cancel
            </button>
          </>
        )}
      </div>
    </div>
  );
}
