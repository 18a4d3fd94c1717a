// The page's one call, wired to the real room, microphone, sounds, toasts, journal and stores.
import { useSyncExternalStore } from "react";
import { isSecureOrLocal } from "../../core/api";
import { callEngine } from "../../core/callSupport";
import { journal } from "../../core/journal";
import { useAppStore } from "../../core/store/appStore";
import { showToast } from "../../core/widgets";
import { playSound } from "../../core/sounds";
import { getMicSettings, subscribeMicSettings, updateMicSettings } from "../mic/micSettingsStore";
import { CallMedia } from "./callMedia";
import { getClientId } from "../../core/clientId";
import { participantVolume, subscribeVolumes } from "./participantVolume";
import { pushToTalkKey, watchPushToTalk } from "./pushToTalk";
import { isShareAudioMuted, subscribeShareAudioMutes } from "./shareAudioMutes";
import { VoiceCall, type CallEngine, type CallView } from "./VoiceCall";
import { setCurrentCall } from "./currentCall";
import { voiceApi } from "./voiceApi";
import { useVoiceControls, useVoiceRoomState } from "./voiceStores";

export { callsSupported, NO_CALLS_TEXT, useCallsSupported } from "../../core/callSupport";

// Only the engine this window uses is loaded, on the first join; a failed load is tried again.
let engine: Promise<CallEngine> | null = null;
function loadEngine(): Promise<CallEngine> {
  engine ??= (callEngine() === "host" ? import("./hostEngine").then((m) => m.createHostEngine()) : import("./clientEngine").then((m) => m.clientEngine)).catch(
    (error: unknown) => {
      engine = null;
      throw error;
    },
  );
  return engine;
}

let call: VoiceCall | null = null;

export function voiceCall(): VoiceCall {
  if (call) return call;
  const roomState = () => useVoiceRoomState.getState();
  call = new VoiceCall({
    api: voiceApi,
    engine: loadEngine,
    playSound,
    showToast,
    journal: (level, event, data) => journal.log(level, event, data),
    now: () => Date.now(),
    isSecureOrLocal,
    clientId: getClientId,
    prefs: {
      micEnabled: () => useAppStore.getState().micEnabled,
      deafened: () => useAppStore.getState().deafened,
      setMicEnabled: (on) => useAppStore.getState().setMicEnabled(on),
      setDeafened: (on) => useAppStore.getState().setDeafened(on),
      micDeviceId: () => useAppStore.getState().micDeviceId,
    },
    settings: { get: getMicSettings, update: updateMicSettings, subscribe: subscribeMicSettings },
    volumes: { of: participantVolume, subscribe: subscribeVolumes },
    shareMuted: { of: isShareAudioMuted, subscribe: subscribeShareAudioMutes },
    room: {
      set: (room) => roomState().setRoom(room),
      setSpeakers: (ids) => roomState().setActiveSpeakerIds(ids),
      setRemoteCamera: (identity, stream) => roomState().setRemoteCamera(identity, stream),
      setRemoteScreenShare: (identity, stream) => roomState().setRemoteScreenShare(identity, stream),
      focusedShare: () => roomState().focusedShareIdentity,
      subscribeFocus: (listener) => useVoiceRoomState.subscribe((s, prev) => s.focusedShareIdentity !== prev.focusedShareIdentity && listener()),
    },
    setControls: (controls) => useVoiceControls.setState({ controls }),
    pushToTalk: { watch: (set) => watchPushToTalk(window, pushToTalkKey, set) },
  });
  const current = call;
  setCurrentCall(current);
  const media = new CallMedia({
    room: () => current.currentRoom(),
    setLocalCamera: (stream) => roomState().setLocalCameraStream(stream),
    setLocalScreen: (stream) => roomState().setLocalScreenStream(stream),
    journal: (level, event, data) => journal.log(level, event, data),
    playSound,
    showToast,
    changed: () => current.attachMedia(media),
  });
  current.attachMedia(media);
  return current;
}

let lastView: CallView | null = null;
let lastKey = "";
function snapshot(): CallView {
  const view = voiceCall().view();
  const key = `${view.phase}|${view.insecureSignalling}|${view.quality}|${view.failure}`;
  if (!lastView || key !== lastKey) {
    lastView = view;
    lastKey = key;
  }
  return lastView;
}

export function useCallView(): CallView {
  return useSyncExternalStore((listener) => voiceCall().subscribe(listener), snapshot, snapshot);
}
