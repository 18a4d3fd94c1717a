import { useRef, type ChangeEvent } from "react";
import { isDesktopHost } from "../../core/hostBridge";
import { columnStyle, primaryButtonStyle, secondaryButtonStyle } from "./onboardingStyles";

export interface ChooseStepProps {
  recovering: boolean;
  onCreate(): void;
  onRecover(): void;
  onSyncFromPhone(): void;
  onImportFile(file: File): void;
}

export function ChooseStep({ recovering, onCreate, onRecover, onSyncFromPhone, onImportFile }: ChooseStepProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again still reports a change.
    event.target.value = "";
    if (file) onImportFile(file);
  };
  return (
    <div style={columnStyle}>
      <button type="button" style={primaryButtonStyle} onClick={onCreate}>
        Create New Identity
      </button>
      {isDesktopHost && (
        <button type="button" style={secondaryButtonStyle} onClick={onRecover} disabled={recovering}>
          {recovering ? "Recovering..." : "Recover from this device"}
        </button>
      )}
      {isDesktopHost && (
        <button type="button" style={secondaryButtonStyle} onClick={onSyncFromPhone}>
          Sync from phone
        </button>
      )}
      <button type="button" style={secondaryButtonStyle} onClick={() => fileInput.current?.click()}>
        Import from file
      </button>
      <input
        ref={fileInput}
        data-testid="identity-file-input"
        type="file"
        accept=".json,application/json"
        style={{ display: "none" }}
        onChange={picked}
      />
    </div>
  );
}
