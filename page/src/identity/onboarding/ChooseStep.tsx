import { useRef, type ChangeEvent } from "react";
import { isDesktopHost } from "../../core/hostBridge";
import { Button } from "../../core/widgets/Button";
import "./onboarding.css";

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
    <div className="onboarding-column">
      <Button tone="accent" size="tall" onClick={onCreate}>
        Create New Identity
      </Button>
      {isDesktopHost && (
        <Button tone="secondary" size="tall" onClick={onRecover} disabled={recovering}>
          {recovering ? "Recovering..." : "Recover from this device"}
        </Button>
      )}
      {isDesktopHost && (
        <Button tone="secondary" size="tall" onClick={onSyncFromPhone}>
          Sync from phone
        </Button>
      )}
      <Button tone="secondary" size="tall" onClick={() => fileInput.current?.click()}>
        Import from file
      </Button>
      <input
        ref={fileInput}
        data-testid="identity-file-input"
        type="file"
        accept=".json,application/json"
        className="onboarding-file-input"
        onChange={picked}
      />
    </div>
  );
}
