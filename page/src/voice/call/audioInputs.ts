// The microphones the user can choose: those the host's call engine captures from when it places
// the call, else those the browser lists.
import { useEffect, useState } from "react";
import { useCallEngine } from "../../core/callSupport";
import { hostVoiceBridge, type HostVoiceBridge } from "./hostVoiceBridge";

export interface AudioInput {
  deviceId: string;
  label: string;
}

interface HostDevices {
  inputs?: { id: string; label: string }[];
}

export async function hostAudioInputs(bridge: HostVoiceBridge = hostVoiceBridge): Promise<AudioInput[]> {
  const devices = await bridge.invoke<HostDevices>("list_devices");
  return (devices?.inputs ?? []).filter((d) => typeof d?.id === "string").map((d) => ({ deviceId: d.id, label: d.label ?? "" }));
}

export function useAudioInputs(): AudioInput[] {
  const engine = useCallEngine();
  const [inputs, setInputs] = useState<AudioInput[]>([]);
  useEffect(() => {
    let live = true;
    if (engine === "host") {
      hostAudioInputs()
        .then((list) => live && setInputs(list))
        .catch(() => undefined);
      return () => void (live = false);
    }
    const devices = typeof navigator !== "undefined" ? navigator.mediaDevices : undefined;
    if (!devices?.enumerateDevices) return;
    const load = () =>
      void devices
        .enumerateDevices()
        .then((all) => live && setInputs(all.filter((d) => d.kind === "audioinput").map((d) => ({ deviceId: d.deviceId, label: d.label }))))
        .catch(() => undefined);
    load();
    devices.addEventListener?.("devicechange", load);
    return () => {
      live = false;
      devices.removeEventListener?.("devicechange", load);
    };
  }, [engine]);
  return inputs;
}
