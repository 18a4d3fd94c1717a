// The call's marks for the channel list's voice rows: who speaks, shares a screen or has a
// camera on. The call knows only its own room, so they show only on the user's own channel.
import { useMemo, useSyncExternalStore } from "react";
import { sameId } from "../../core/channelRules";
import { useAppStore } from "../../core/store/appStore";
import type { VoiceRowCall, VoiceRowMarks } from "../../chat";
import { currentCallIdentity } from "../call/currentCall";
import { participantVolume, subscribeVolumes } from "../call/participantVolume";
import { useVoiceRoomState } from "../call/voiceStores";

const SCREEN_SUFFIX = "#screen";
const NONE: ReadonlySet<string> = new Set();
const NO_MARKS: VoiceRowMarks = { speaking: NONE, sharing: NONE, camera: NONE };

export interface CallPicture {
  me: string | null;
  speakers: ReadonlySet<string>;
  shares: ReadonlyMap<string, unknown>;
  cameras: ReadonlyMap<string, unknown>;
  localShare: boolean;
  localCamera: boolean;
}

/** Shares published under a "#screen" identity belong to the person without it. */
export function callMarks(call: CallPicture): VoiceRowMarks {
  const sharing = new Set([...call.shares.keys()].map((id) => (id.endsWith(SCREEN_SUFFIX) ? id.slice(0, -SCREEN_SUFFIX.length) : id)));
  const camera = new Set(call.cameras.keys());
  if (call.me && call.localShare) sharing.add(call.me);
  if (call.me && call.localCamera) camera.add(call.me);
  return { speaking: call.speakers, sharing, camera };
}

function useMarks(serverUrl: string, channelId: string): VoiceRowMarks {
  const connection = useAppStore((s) => s.voiceConnection);
  const speakers = useVoiceRoomState((s) => s.activeSpeakerIds);
  const shares = useVoiceRoomState((s) => s.remoteScreenShares);
  const cameras = useVoiceRoomState((s) => s.remoteCameras);
  const localShare = useVoiceRoomState((s) => s.localScreenStream !== null);
  const localCamera = useVoiceRoomState((s) => s.localCameraStream !== null);
  const mine = connection !== null && connection.serverUrl === serverUrl && sameId(connection.channelId, channelId);
  return useMemo(
    () => (mine ? callMarks({ me: currentCallIdentity(), speakers, shares, cameras, localShare, localCamera }) : NO_MARKS),
    [mine, speakers, shares, cameras, localShare, localCamera],
  );
}

function useVolume(identity: string): number {
  return useSyncExternalStore(subscribeVolumes, () => participantVolume(identity));
}

function watch(identity: string): void {
  const room = useVoiceRoomState.getState();
  const key = [identity, identity + SCREEN_SUFFIX].find((id) => room.remoteScreenShares.has(id));
  if (key) room.setFocusedShareIdentity(key);
}

export const voiceRowCall: VoiceRowCall = { useMarks, useVolume, watch };
