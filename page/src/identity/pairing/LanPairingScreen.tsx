// Receiving an identity from a phone over the local network: a QR code with the session's
// address, port and token, then the identity the phone sent, to confirm.
import { useEffect, useRef, useState } from "react";
import type { Identity } from "../storage/identityRecord";
import { createLanPairingFlow, initialLanPairingView, type LanPairingFlow, type LanPairingPhase } from "./lanPairingFlow";
import { columnStyle, errorStyle, primaryButtonStyle, secondaryButtonStyle } from "../onboarding/onboardingStyles";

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
      <div style={columnStyle} data-testid="lan-pairing">
        <p style={{ margin: 0 }}>Your phone sent this identity:</p>
        <div style={{ border: "1px solid var(--borderColor, #333)", borderRadius: 8, padding: 12 }}>
          <strong>{identity.username}</strong>
          <div style={{ opacity: 0.7, fontSize: 13, fontFamily: "monospace" }}>{shortKey(identity.publicKey)}</div>
        </div>
        <p style={{ margin: 0 }}>This computer will use it as your Lumetta account.</p>
        <button type="button" style={primaryButtonStyle} onClick={() => onIdentityReady(identity)}>
          Use this identity
        </button>
        <button
          type="button"
          style={secondaryButtonStyle}
          onClick={() => {
            flowRef.current?.forgetIdentity();
            onBack();
          }}
        >
          Cancel
        </button>
      </div>
    );
  }

  return (
    <div style={{ ...columnStyle, alignItems: "center", textAlign: "center" }} data-testid="lan-pairing">
      {qrImage && phase !== "ended" && (
        <img src={qrImage} alt="Pairing code" width={240} height={240} style={{ borderRadius: 12 }} />
      )}
      {phase !== "ended" && phase !== "confirm" && <p style={{ margin: 0 }}>{PHASE_LINES[phase]}</p>}
      {phase === "ended" && !error && <p style={{ margin: 0 }}>The code expired.</p>}
      {phase === "waiting" && (
        <p style={{ margin: 0, fontSize: 12, opacity: 0.7 }}>
          If your phone can’t connect, allow Lumetta through the Windows firewall when asked.
        </p>
      )}
      {error && (
        <p role="alert" style={errorStyle}>
          {error}
        </p>
      )}
      {phase === "ended" && (
        <button type="button" style={{ ...primaryButtonStyle, alignSelf: "stretch" }} onClick={() => flowRef.current?.begin()}>
          Try again
        </button>
      )}
      <button type="button" style={{ ...secondaryButtonStyle, alignSelf: "stretch" }} onClick={onBack}>
        Back
      </button>
    </div>
  );
}
