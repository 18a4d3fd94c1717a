import { useRef, type ChangeEvent } from "react";
import { Button } from "../../core/widgets/Button";
import { TextField } from "../../core/widgets/TextField";
import "./onboarding.css";

export interface CreateInfoStepProps {
  username: string;
  pfp: string | undefined;
  onUsername(name: string): void;
  onPicture(file: File): void;
  onNext(): void;
  onBack(): void;
}

export function CreateInfoStep({ username, pfp, onUsername, onPicture, onNext, onBack }: CreateInfoStepProps) {
  const pictureInput = useRef<HTMLInputElement>(null);
  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (file) onPicture(file);
  };
  return (
    <div className="onboarding-column">
      <TextField
        placeholder="Username..."
        value={username}
        autoFocus
        autoCapitalize="off"
        autoCorrect="off"
        spellCheck={false}
        onChange={(event) => onUsername(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && username.trim() !== "") onNext();
        }}
      />
      <Button tone="secondary" size="tall" className="onboarding-photo-button" onClick={() => pictureInput.current?.click()}>
        {pfp && <img src={pfp} alt="" width={40} height={40} className="onboarding-photo" />}
        {pfp ? "Change Photo" : "Add Profile Photo (optional)"}
      </Button>
      <input
        ref={pictureInput}
        data-testid="identity-picture-input"
        type="file"
        accept="image/*"
        className="onboarding-file-input"
        onChange={picked}
      />
      <Button tone="accent" size="tall" disabled={username.trim() === ""} onClick={onNext}>
        Next
      </Button>
      <Button tone="secondary" size="tall" onClick={onBack}>
        Back
      </Button>
    </div>
  );
}
