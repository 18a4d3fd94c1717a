// The forwarding-unit room through the desktop host's own call engine, for a web view without
// WebRTC: the host joins, captures and sends the microphone and plays every remote voice; the
// page steers it through the bridge and hears of the room through the engine's one event.
import { hostErrorText, type HostConnectAnswer, type HostStats, type HostTrack, type HostVoiceBridge, type HostVoiceEvent } from "./hostVoiceBridge";
import type { ConnectionQuality, PublishedTrack, RemoteTrackInfo, RoomEvents, TrackSource, VoiceRoomPort } from "./roomPort";

export const VOICE_ONLY_TEXT = "The desktop window's call engine carries voice only.";

const AUDIO_SOURCES: ReadonlySet<TrackSource> = new Set(["microphone", "screen_share_audio"]);

export interface HostRoomHooks {
  /** Levels of the speakers the unit names, by identity; replaced at every speaker update. */
  levels: Map<string, number>;
  /** The microphone is published: the chain can take the settings now. */
  onPublished(): void;
}

// Someone the unit names as speaking counts as speaking, whatever level it gives.
const SPEAKING_FLOOR = 0.01;

function remoteTrack(identity: string, track: { sid: string; source: TrackSource }): RemoteTrackInfo {
  return {
    sid: track.sid,
    kind: AUDIO_SOURCES.has(track.source) ? "audio" : "video",
    source: track.source,
    identity,
    mediaStreamTrack: null,
    attach: () => null,
    detach: () => undefined,
  };
}

/** Statistics in the shape of the two peer connections' reports, as the call's readers expect. */
export function statsReports(stats: HostStats): { pc: "subscriber" | "publisher"; report: RTCStatsReport }[] {
  const n = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
  const rtt = n(stats.rttMs) / 1000;
  const report = (entries: Record<string, unknown>[]) => new Map(entries.map((e) => [e.id as string, e])) as unknown as RTCStatsReport;
  return [
    {
      pc: "subscriber",
      report: report([
        { id: "T", type: "transport", selectedCandidatePairId: "P" },
        { id: "P", type: "candidate-pair", currentRoundTripTime: rtt, bytesReceived: n(stats.bytesReceived) },
        {
          id: "IN",
          type: "inbound-rtp",
          kind: "audio",
          jitter: n(stats.jitterMs) / 1000,
          packetsLost: n(stats.packetsLost),
          packetsReceived: n(stats.packetsReceived),
          bytesReceived: n(stats.bytesReceived),
        },
      ]),
    },
    {
      pc: "publisher",
      report: report([
        { id: "T", type: "transport", selectedCandidatePairId: "P" },
        { id: "P", type: "candidate-pair", currentRoundTripTime: rtt, bytesSent: n(stats.bytesSent) },
        { id: "OUT", type: "outbound-rtp", kind: "audio", bytesSent: n(stats.bytesSent) },
      ]),
    },
  ];
}

export function createHostRoom(events: RoomEvents, bridge: HostVoiceBridge, hooks: HostRoomHooks): VoiceRoomPort {
  let self: string | null = null;
  const remotes = new Map<string, Map<string, TrackSource>>();
  // Events that arrive before the join's answer wait for it: only then is the user's identity known.
  let waiting: HostVoiceEvent[] | null = [];
  let stopListening: (() => void) | null = null;
  let quality: ConnectionQuality | null = null;
  let reconnecting = false;
  let over = false;
  let micMuted = false;

  const stop = () => {
    over = true;
    stopListening?.();
    stopListening = null;
    hooks.levels.clear();
  };

  const addRemote = (identity: string, announce: boolean) => {
    if (identity === self || remotes.has(identity)) return remotes.get(identity);
    const tracks = new Map<string, TrackSource>();
    remotes.set(identity, tracks);
    if (announce) events.participantConnected(identity);
    return tracks;
  };

  const addTrack = (identity: string, track: Pick<HostTrack, "sid" | "source">) => {
    const tracks = addRemote(identity, true);
    if (!tracks || tracks.has(track.sid)) return false;
    tracks.set(track.sid, track.source);
    if (AUDIO_SOURCES.has(track.source)) events.trackSubscribed(remoteTrack(identity, track));
    return true;
  };

  const removeTrack = (identity: string, sid: string) => {
    const source = remotes.get(identity)?.get(sid);
    if (source === undefined) return null;
    remotes.get(identity)!.delete(sid);
    if (AUDIO_SOURCES.has(source)) events.trackUnsubscribed(remoteTrack(identity, { sid, source }));
    return source;
  };

  const handle = (event: HostVoiceEvent) => {
    switch (event.type) {
      case "state":
        if (event.state === "reconnecting") reconnecting = true;
        else if (event.state === "connected" && reconnecting) {
          reconnecting = false;
          events.reconnected();
        } else if (event.state === "disconnected") {
          stop();
          events.disconnected(event.reason || "unknown");
        }
        return;
      case "participant_joined":
        addRemote(event.identity, true);
        return;
      case "participant_left": {
        const tracks = remotes.get(event.identity);
        if (!tracks) return;
        for (const sid of [...tracks.keys()]) removeTrack(event.identity, sid);
        remotes.delete(event.identity);
        hooks.levels.delete(event.identity);
        events.participantDisconnected(event.identity);
        return;
      }
      case "track_published":
        if (event.identity !== self && addTrack(event.identity, event)) events.trackPublished(event.source, event.identity);
        return;
      case "track_unpublished": {
        const source = removeTrack(event.identity, event.sid);
        if (source !== null) events.trackUnpublished(source, event.identity);
        return;
      }
      case "mute":
        // Only the user's own microphone matters here: the server's voice state marks the others.
        if (event.identity === self && event.source === "microphone" && event.muted !== micMuted) {
          micMuted = event.muted;
          events.localMicrophoneMuted(event.muted);
        }
        return;
      case "speaking":
        hooks.levels.clear();
        for (const { identity, level } of event.speakers ?? []) hooks.levels.set(identity, Math.max(SPEAKING_FLOOR, Number(level) || 0));
        return;
      case "quality":
        quality = event.quality;
        events.qualityChanged(event.quality);
        return;
      case "journal":
        events.journal(event.level, event.event, event.data);
        return;
      case "error":
        events.error(event.message);
        return;
    }
  };

  const deliver = (event: HostVoiceEvent) => {
    if (over || !event || typeof event !== "object") return;
    if (waiting) waiting.push(event);
    else handle(event);
  };

  const setMuted = async (muted: boolean) => {
    micMuted = muted;
    await bridge.invoke("set_microphone_muted", { muted });
  };

  const voiceOnly = async (): Promise<never> => {
    throw new Error(VOICE_ONLY_TEXT);
  };

  return {
    async connect(url, token) {
      // Listening first, so nothing the engine says while joining is lost.
      stopListening = await bridge.listen(deliver);
      let answer: HostConnectAnswer;
      try {
        answer = await bridge.invoke<HostConnectAnswer>("connect", { url, token });
      } catch (error) {
        stop();
        throw new Error(hostErrorText(error));
      }
      if (over) return;
      self = answer.identity;
      for (const participant of answer.participants ?? []) {
        if (participant.identity === self) continue;
        addRemote(participant.identity, false);
        for (const track of participant.tracks ?? []) addTrack(participant.identity, track);
      }
      const early = waiting ?? [];
      waiting = null;
      for (const event of early) if (!over) handle(event);
    },
    async disconnect() {
      stop();
      await bridge.invoke("leave");
    },
    remoteIdentities: () => [...remotes.keys()],
    localQuality: () => quality,
    async publishMicrophone() {
      await bridge.invoke<{ sid: string }>("publish_microphone");
      hooks.onPublished();
      return {
        get isMuted() {
          return micMuted;
        },
        mute: () => setMuted(true),
        unmute: () => setMuted(false),
        // The host captures the chosen device itself (see the host pipeline).
        replaceTrack: async () => undefined,
      } satisfies PublishedTrack;
    },
    publishVideo: voiceOnly,
    publishScreenAudio: voiceOnly,
    unpublish: async () => undefined,
    async peerStats() {
      return statsReports(await bridge.invoke<HostStats>("stats"));
    },
    setDeafened(deafened) {
      void bridge.invoke("set_deafened", { deafened }).catch((error) => console.warn("[VoiceRoom] deafen failed:", hostErrorText(error)));
    },
  };
}
