// What the page's composition uses of the voice screens; the voice room itself is loaded by app when
// first opened, the call and its panel when a voice connection is first chosen.
export { CallPanelSlot } from "./views/CallPanelSlot";
export { voiceCallControls } from "./call/keyControls";
export { VoiceMenuVolume } from "./views/ParticipantVolume";
export { voiceRowCall } from "./views/voiceRowCall";
