// Shown when the credential store answered but its identity entry cannot be used: trying again
// would only read the same entry, so the screen says what is wrong and offers the ways out.
import { useState } from "react";
import { Button } from "../../core/widgets/Button";
import { TextField } from "../../core/widgets/TextField";
import "./onboarding.css";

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
    <div data-testid="identity-broken" className="onboarding-screen">
      <div className="onboarding-column onboarding-column-wide">
        <h2 className="onboarding-heading">Your saved identity can’t be used</h2>
        <p className="onboarding-explanation">
          The identity in this computer’s credential store is damaged. {reason} Trying again won’t change that.
        </p>
        <p className="onboarding-explanation">
          If you have your identity file, import it to get your account back. Otherwise you can start a new identity:
          the damaged one is replaced and can’t be recovered on this computer.
        </p>
        {!confirming ? (
          <>
            <Button tone="accent" size="tall" onClick={onImport}>
              Import from file
            </Button>
            <Button tone="secondary" size="tall" onClick={() => setConfirming(true)}>
              Start a new identity
            </Button>
          </>
        ) : (
          <>
            <label className="onboarding-confirm-word">
              <span>
                Type <strong>{NEW_IDENTITY_WORD}</strong> to confirm
              </span>
              <TextField
                placeholder={NEW_IDENTITY_WORD}
                value={typed}
                autoFocus
                onChange={(event) => setTyped(event.target.value.toUpperCase())}
                onKeyDown={(event) => {
                  if (event.key === "Enter" && confirmed) onNewIdentity();
                }}
              />
            </label>
            <Button tone="accent" size="tall" disabled={!confirmed} onClick={onNewIdentity}>
              Start new identity
            </Button>
            <Button
              tone="secondary"
              size="tall"
              onClick={() => {
                setConfirming(false);
                setTyped("");
              }}
            >
              Cancel
            </Button>
          </>
        )}
      </div>
    </div>
  );
}
