// The microphone picker of the call panel: "Default" and every audio input the engine offers.
import { useState } from "react";
import { useAppStore } from "../../core/store/appStore";
import { switchMicProfile } from "../mic/micProfiles";
import { useAudioInputs, type AudioInput } from "../call/audioInputs";

export { useAudioInputs } from "../call/audioInputs";

export const deviceLabel = (device: AudioInput) => device.label || device.deviceId.slice(0, 12);

export function MicPicker(props: { onChoose?: (deviceId: string | null) => void }) {
  const inputs = useAudioInputs();
  const chosen = useAppStore((s) => s.micDeviceId);
  const [open, setOpen] = useState(false);
  if (inputs.length === 0) return null;
  const choose = (deviceId: string | null) => {
    setOpen(false);
    switchMicProfile(deviceId);
    props.onChoose?.(deviceId);
  };
  const options: { id: string | null; label: string }[] = [
    { id: null, label: "Default" },
    ...inputs.filter((d) => d.deviceId && d.deviceId !== "default").map((d) => ({ id: d.deviceId, label: deviceLabel(d) })),
  ];
  const current = options.find((o) => o.id === chosen) ?? options[0]!;
  return (
    <div data-testid="mic-picker" style={{ position: "relative", display: "flex", alignItems: "center", gap: 6, fontSize: 12 }}>
      <span>Mic</span>
      <button type="button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)} style={smallButton}>
        {current.label}
      </button>
      {open && (
        <div role="menu" style={{ position: "absolute", bottom: "100%", left: 0, zIndex: 20, background: "var(--color3, #1e1e1e)", borderRadius: 6, padding: 4, minWidth: 180 }}>
          {options.map((o) => (
            <button
              key={o.id ?? "default"}
              type="button"
              role="menuitemcheckbox"
              aria-checked={o.id === chosen || (o.id === null && chosen === null)}
              onClick={() => choose(o.id)}
              style={{ ...smallButton, display: "block", width: "100%", textAlign: "left" }}
            >
              {(o.id === chosen ? "✓ " : "") + o.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export const smallButton = {
  border: "none",
  borderRadius: 4,
  padding: "4px 8px",
  background: "var(--color4, #2a2a2a)",
  color: "inherit",
  cursor: "pointer",
  fontSize: 12,
} as const;
