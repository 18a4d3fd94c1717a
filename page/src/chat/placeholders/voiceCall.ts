// The call controls the key bindings use, and whether this web view can place calls at all.
import { currentVoiceControls } from "../../voice/call/voiceStores";

export { callsSupported, NO_CALLS_TEXT } from "../../voice/call/support";

export interface CallControls {
  toggleMute(): void;
  toggleDeafen(): void;
  toggleScreenShare(): void;
  micLocked: boolean;
  deafenLocked: boolean;
  screenShareAllowed: boolean;
}

export function currentCallControls(): CallControls | null {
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
