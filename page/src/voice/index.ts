// What the page's composition uses of the voice screens; the voice room itself is loaded by app when first opened.
export { VoiceConnectedPanel } from "./views/VoiceConnectedPanel";
export { voiceCallControls } from "./call/keyControls";
export { VoiceMenuVolume } from "./views/ParticipantVolume";
export { voiceRowCall } from "./views/voiceRowCall";
