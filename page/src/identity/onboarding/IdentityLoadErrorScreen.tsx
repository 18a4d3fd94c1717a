// Shown when the key store did not answer and no identity could be read.
import { screenStyle, primaryButtonStyle } from "./onboardingStyles";

export function IdentityLoadErrorScreen({ onRetry }: { onRetry: () => void }) {
  return (
    <div data-testid="identity-load-error" style={screenStyle}>
      <div style={{ maxWidth: 420, display: "flex", flexDirection: "column", gap: 16, textAlign: "center" }}>
        <h2 style={{ margin: 0, fontSize: 20 }}>Couldn’t read your saved identity</h2>
        <p style={{ margin: 0, opacity: 0.8, lineHeight: 1.5 }}>
          Your account is still on this computer. The system’s credential store didn’t answer, which is usually
          temporary. Try again; nothing has been changed or replaced.
        </p>
        <button type="button" style={primaryButtonStyle} onClick={onRetry}>
          Try again
        </button>
      </div>
    </div>
  );
}
