// The call's controls as the key bindings see them.
import type { CallControls } from "../../core/callControls";
import { currentVoiceControls } from "./voiceStores";

export function voiceCallControls(): CallControls | null {
  const controls = currentVoiceControls();
  if (!controls) return null;
  return {
    toggleMute: controls.toggleMic,
    toggleDeafen: controls.toggleDeafen,
    toggleScreenShare: controls.toggleScreenShare,
    micLocked: controls.micLocked,
    deafenLocked: controls.deafenLocked,
    screenShareAllowed: controls.canShareScreen,
  };
}
