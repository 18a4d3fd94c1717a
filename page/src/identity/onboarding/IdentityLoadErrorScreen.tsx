// Shown when the key store did not answer and no identity could be read.
import { Button } from "../../core/widgets/Button";
import "./onboarding.css";

export function IdentityLoadErrorScreen({ onRetry }: { onRetry: () => void }) {
  return (
    <div data-testid="identity-load-error" className="onboarding-screen">
      <div className="onboarding-load-error">
        <h2 className="onboarding-heading">Couldn’t read your saved identity</h2>
        <p className="onboarding-explanation">
          Your account is still on this computer. The system’s credential store didn’t answer, which is usually
          temporary. Try again; nothing has been changed or replaced.
        </p>
        <Button tone="accent" size="tall" onClick={onRetry}>
          Try again
        </Button>
      </div>
    </div>
  );
}
