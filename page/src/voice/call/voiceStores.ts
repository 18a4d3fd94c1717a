// The two page-wide stores of a call: what the room shows (room, streams, speakers, shares)
// and the controls (null while no call is connected).
import { create } from "zustand";
import type { VoiceRoomPort } from "./roomPort";

export interface VoiceRoomState {
  room: VoiceRoomPort | null;
  localScreenStream: MediaStream | null;
  localCameraStream: MediaStream | null;
  remoteCameras: ReadonlyMap<string, MediaStream>;
  activeSpeakerIds: ReadonlySet<string>;
  remoteScreenShares: ReadonlyMap<string, MediaStream>;
  focusedShareIdentity: string | null;
  setRoom(room: VoiceRoomPort | null): void;
  setLocalScreenStream(stream: MediaStream | null): void;
  setLocalCameraStream(stream: MediaStream | null): void;
  setRemoteCamera(identity: string, stream: MediaStream | null): void;
  setRemoteScreenShare(identity: string, stream: MediaStream | null): void;
  setActiveSpeakerIds(ids: ReadonlySet<string>): void;
  setFocusedShareIdentity(identity: string | null): void;
}

function withEntry<T>(map: ReadonlyMap<string, T>, key: string, value: T | null): ReadonlyMap<string, T> {
  const next = new Map(map);
  if (value === null) next.delete(key);
  else next.set(key, value);
  return next;
}

export const useVoiceRoomState = create<VoiceRoomState>()((set) => ({
  room: null,
  localScreenStream: null,
  localCameraStream: null,
  remoteCameras: new Map(),
  activeSpeakerIds: new Set(),
  remoteScreenShares: new Map(),
  focusedShareIdentity: null,
  setRoom: (room) =>
    set(room ? { room } : { room: null, remoteCameras: new Map(), remoteScreenShares: new Map(), focusedShareIdentity: null }),
  setLocalScreenStream: (localScreenStream) => set({ localScreenStream }),
  setLocalCameraStream: (localCameraStream) => set({ localCameraStream }),
  setRemoteCamera: (identity, stream) => set((s) => ({ remoteCameras: withEntry(s.remoteCameras, identity, stream) })),
  setRemoteScreenShare: (identity, stream) =>
    set((s) => ({
      remoteScreenShares: withEntry(s.remoteScreenShares, identity, stream),
      focusedShareIdentity: stream === null && s.focusedShareIdentity === identity ? null : s.focusedShareIdentity,
    })),
  setActiveSpeakerIds: (activeSpeakerIds) => set({ activeSpeakerIds }),
  setFocusedShareIdentity: (focusedShareIdentity) => set({ focusedShareIdentity }),
}));

export interface VoiceControls {
  isMicEnabled: boolean;
  isDeafened: boolean;
  isScreenSharing: boolean;
  isCameraOn: boolean;
  micLocked: boolean;
  deafenLocked: boolean;
  canShareScreen: boolean;
  canUseCamera: boolean;
  denoiseOn: boolean;
  setDenoise(on: boolean): void;
  toggleMic(): void;
  toggleDeafen(): void;
  toggleScreenShare(): void;
  toggleCamera(): void;
  leave(): void;
}

export const useVoiceControls = create<{ controls: VoiceControls | null }>()(() => ({ controls: null }));
export const currentVoiceControls = () => useVoiceControls.getState().controls;
