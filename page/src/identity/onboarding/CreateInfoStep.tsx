import { useRef, type ChangeEvent } from "react";
import { columnStyle, inputStyle, primaryButtonStyle, secondaryButtonStyle } from "./onboardingStyles";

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
    <div style={columnStyle}>
      <input
        style={inputStyle}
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
      <button
        type="button"
        style={{ ...secondaryButtonStyle, display: "flex", alignItems: "center", justifyContent: "center", gap: 8 }}
        onClick={() => pictureInput.current?.click()}
      >
        {pfp && <img src={pfp} alt="" width={40} height={40} style={{ borderRadius: "50%", objectFit: "cover" }} />}
        {pfp ? "Change Photo" : "Add Profile Photo (optional)"}
      </button>
      <input
        ref={pictureInput}
        data-testid="identity-picture-input"
        type="file"
        accept="image/*"
        style={{ display: "none" }}
        onChange={picked}
      />
      <button type="button" style={primaryButtonStyle} disabled={username.trim() === ""} onClick={onNext}>
        Next
      </button>
      <button type="button" style={secondaryButtonStyle} onClick={onBack}>
        Back
      </button>
    </div>
  );
}
