// Stands in for the voice work's call controls and capability check until it lands: there
// is never a current call, and a web view without WebRTC cannot place one.
export interface CallControls {
  toggleMute(): void;
  toggleDeafen(): void;
  toggleScreenShare(): void;
  micLocked: boolean;
  deafenLocked: boolean;
  screenShareAllowed: boolean;
}

export function currentCallControls(): CallControls | null {
  return null;
}

export const callsSupported = () => typeof window !== "undefined" && typeof window.RTCPeerConnection === "function";

export const NO_CALLS_TEXT = "This window's web view has no WebRTC, so it cannot place calls. Open Lumetta in a browser to join voice.";
