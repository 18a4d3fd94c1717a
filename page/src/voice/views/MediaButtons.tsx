// The camera and screen-share buttons of a call, where the call offers them; the channel's
// control bar and the connected panel show the same pair.
import { CallButton } from "../../core/widgets/CallButton";
import type { VoiceControls } from "../call/voiceStores";

export function MediaButtons({ controls }: { controls: VoiceControls }) {
  return (
    <>
      {controls.canUseCamera && (
        <CallButton onClick={controls.toggleCamera}>
          {controls.isCameraOn ? "Turn camera off" : "Turn camera on"}
        </CallButton>
      )}
      {controls.canShareScreen && (
        <CallButton onClick={controls.toggleScreenShare}>
          {controls.isScreenSharing ? "Stop sharing screen" : "Share screen"}
        </CallButton>
      )}
    </>
  );
}
