// The call under the desktop host's own engine: the room, the microphone and the remote voices
// all live in the host; this side steers them. Voice only: no cameras or screen shares.
import { createHostMicPipeline, type HostMicPipeline } from "./hostMicrophone";
import { createHostRoom } from "./hostRoom";
import { hostErrorText, hostVoiceBridge, type HostVoiceBridge } from "./hostVoiceBridge";
import type { CallAudio, RemoteChain } from "./remoteAudio";
import type { CallEngine } from "./VoiceCall";

const SCREEN_SUFFIX = "#screen";

/** Remote voices played by the host: a chain's gain is that participant's volume there. */
export function createHostCallAudio(bridge: HostVoiceBridge, levels: ReadonlyMap<string, number>): CallAudio {
  return {
    referenceStream: null,
    addChain(track, screenAudio): RemoteChain {
      // The host sets volumes per participant: a person's screen sound under their own identity
      // cannot be set apart from their voice, so only a "#screen" publisher's is steered.
      const steered = !screenAudio || track.identity.endsWith(SCREEN_SUFFIX);
      let sent: number | null = null;
      return {
        trackId: track.sid,
        identity: track.identity,
        screenAudio,
        setGain(volume) {
          if (!steered || volume === sent) return;
          sent = volume;
          void bridge
            .invoke("set_participant_volume", { identity: track.identity, volume })
            .catch((error) => console.warn("[VoiceRoom] volume refused:", hostErrorText(error)));
        },
        level: () => levels.get(track.identity) ?? 0,
        drop: () => undefined,
      };
    },
    close: () => undefined,
  };
}

export function createHostEngine(bridge: HostVoiceBridge = hostVoiceBridge): CallEngine {
  const levels = new Map<string, number>();
  let pipeline: HostMicPipeline | null = null;
  return {
    createRoom: (events) => createHostRoom(events, bridge, { levels, onPublished: () => pipeline?.resend() }),
    async openPipeline(deviceId, options) {
      const opened = await createHostMicPipeline(bridge, deviceId, options, pipeline?.live() ?? false);
      pipeline = opened;
      return opened;
    },
    createAudio: () => createHostCallAudio(bridge, levels),
    video: false,
  };
}
