// Receiving an identity from a phone over the local network. Until the pairing flow is in
// place the step offers only the way back.
import type { Identity } from "./identityRecord";
import { secondaryButtonStyle } from "./onboarding/onboardingStyles";

export interface LanPairingScreenProps {
  onIdentityReady: (identity: Identity) => void;
  onBack: () => void;
}

export function LanPairingScreen({ onBack }: LanPairingScreenProps) {
  return (
    <button type="button" style={secondaryButtonStyle} onClick={onBack}>
      Back
    </button>
  );
}
