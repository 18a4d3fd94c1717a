// Receiving an identity from a phone over the local network: a QR code with the session's
// address, port and token, then the identity the phone sent, to confirm.
import { useEffect, useRef, useState } from "react";
import type { Identity } from "../storage/identityRecord";
import { createLanPairingFlow, initialLanPairingView, type LanPairingFlow, type LanPairingPhase } from "./lanPairingFlow";
import { Button } from "../../core/widgets/Button";
import { ErrorLine } from "../../core/widgets/ErrorLine";
import "../../core/widgets/looks.css";
import "../onboarding/onboarding.css";
import "./pairing.css";

export interface LanPairingScreenProps {
  onIdentityReady: (identity: Identity) => void;
  onBack: () => void;
}

const PHASE_LINES: Record<Exclude<LanPairingPhase, "confirm" | "ended">, string> = {
  starting: "Starting…",
  waiting:
    "On your phone open Settings → Devices → Sync to desktop and scan this code. Both devices need to be on the same network.",
  receiving: "Phone connected — receiving your identity…",
};

const shortKey = (publicKey: string) => `Key ${publicKey.slice(0, 8)}…${publicKey.slice(-4)}`;

export function LanPairingScreen({ onIdentityReady, onBack }: LanPairingScreenProps) {
  const [view, setView] = useState(initialLanPairingView);
  const flowRef = useRef<LanPairingFlow | null>(null);
  flowRef.current ??= createLanPairingFlow({ onChange: setView });

  useEffect(() => {
    const flow = flowRef.current!;
    flow.begin();
    return () => flow.leave();
  }, []);

  const { phase, qrImage, identity, error } = view;

  if (phase === "confirm" && identity) {
    return (
      <div className="onboarding-column" data-testid="lan-pairing">
        <p className="onboarding-text">Your phone sent this identity:</p>
        <div className="box">
          <strong>{identity.username}</strong>
          <div className="pairing-key">{shortKey(identity.publicKey)}</div>
        </div>
        <p className="onboarding-text">This computer will use it as your Lumetta account.</p>
        <Button tone="accent" size="tall" onClick={() => onIdentityReady(identity)}>
          Use this identity
        </Button>
        <Button
          tone="secondary"
          size="tall"
          onClick={() => {
            flowRef.current?.forgetIdentity();
            onBack();
          }}
        >
          Cancel
        </Button>
      </div>
    );
  }

  return (
    <div className="onboarding-column onboarding-column-centred" data-testid="lan-pairing">
      {qrImage && phase !== "ended" && (
        <img src={qrImage} alt="Pairing code" width={240} height={240} className="pairing-code-image" />
      )}
      {phase !== "ended" && phase !== "confirm" && <p className="onboarding-text">{PHASE_LINES[phase]}</p>}
      {phase === "ended" && !error && <p className="onboarding-text">The code expired.</p>}
      {phase === "waiting" && (
        <p className="onboarding-hint">
          If your phone can’t connect, allow Lumetta through the Windows firewall when asked.
        </p>
      )}
      <ErrorLine text={error} />
      {phase === "ended" && (
        <Button tone="accent" size="tall" className="onboarding-stretch" onClick={() => flowRef.current?.begin()}>
          Try again
        </Button>
      )}
      <Button tone="secondary" size="tall" className="onboarding-stretch" onClick={onBack}>
        Back
      </Button>
    </div>
  );
}
