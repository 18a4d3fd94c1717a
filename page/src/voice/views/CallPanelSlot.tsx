// The call panel's place at the foot of the sidebar. The panel, and the call behind it, load when a
// voice connection is first chosen; until then the slot is empty, as the panel itself would be.
import { lazy, Suspense } from "react";
import { useAppStore } from "../../core/store/appStore";
import { registerVoiceSettings } from "./registerVoiceSettings";

const VoiceConnectedPanel = lazy(() => import("./VoiceConnectedPanel").then((m) => ({ default: m.VoiceConnectedPanel })));

// The voice parts of the user settings are there before any call.
registerVoiceSettings();

export function CallPanelSlot() {
  const connected = useAppStore((s) => s.voiceConnection !== null);
  if (!connected) return null;
  return (
    <Suspense fallback={null}>
      <VoiceConnectedPanel />
    </Suspense>
  );
}
