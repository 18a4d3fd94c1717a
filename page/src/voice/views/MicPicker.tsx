// The microphone picker of the call panel: "Default" and every audio input the engine offers.
import { useState } from "react";
import { useAppStore } from "../../core/store/appStore";
import { switchMicProfile } from "../mic/micProfiles";
import { useAudioInputs, type AudioInput } from "../call/audioInputs";
import { CallButton } from "../../core/widgets/CallButton";
import "./voice.css";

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
    <div data-testid="mic-picker" className="mic-picker">
      <span>Mic</span>
      <CallButton aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {current.label}
      </CallButton>
      {open && (
        <div role="menu" className="mic-picker-menu">
          {options.map((o) => (
            <CallButton
              key={o.id ?? "default"}
              role="menuitemcheckbox"
              aria-checked={o.id === chosen || (o.id === null && chosen === null)}
              onClick={() => choose(o.id)}
              className="mic-picker-option"
            >
              {(o.id === chosen ? "✓ " : "") + o.label}
            </CallButton>
          ))}
        </div>
      )}
    </div>
  );
}
