// The call through the client library and the web platform's WebRTC: the page's own microphone
// chain, its own remote voices through Web Audio, cameras and screen shares.
import { createMicPipeline } from "../mic/micPipeline";
import { createLivekitRoom } from "./livekitRoom";
import { createCallAudio } from "./remoteAudio";
import type { CallEngine } from "./VoiceCall";

export const clientEngine: CallEngine = {
  createRoom: createLivekitRoom,
  openPipeline: createMicPipeline,
  createAudio: createCallAudio,
  video: true,
};
