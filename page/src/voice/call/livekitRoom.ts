// The forwarding-unit room over the LiveKit client: adaptive stream, one immediate retry and one
// after 1 s, automatic subscription, the microphone at 64 kbit/s with discontinuous transmission.
import {
  ConnectionQuality as LkQuality,
  DisconnectReason,
  Room,
  RoomEvent,
  Track,
  type LocalTrackPublication,
  type Participant,
  type RemoteTrack,
  type RemoteTrackPublication,
  type RemoteParticipant,
  type TrackPublication,
} from "livekit-client";
import type { ConnectionQuality, PublishedTrack, RemoteTrackInfo, RoomEvents, TrackSource, VoiceRoomPort } from "./roomPort";

const MIC_MAX_BITRATE = 64_000;

/** Delay before retry n is 1000 × n ms; the second retry is never made. */
export const reconnectDelay = (retryCount: number): number | null => (retryCount >= 2 ? null : 1000 * retryCount);

function sourceOf(source: Track.Source | undefined): TrackSource {
  switch (source) {
    case Track.Source.Microphone:
      return "microphone";
    case Track.Source.Camera:
      return "camera";
    case Track.Source.ScreenShare:
      return "screen_share";
    case Track.Source.ScreenShareAudio:
      return "screen_share_audio";
    default:
      return "unknown";
  }
}

function qualityOf(quality: LkQuality): ConnectionQuality {
  switch (quality) {
    case LkQuality.Excellent:
      return "excellent";
    case LkQuality.Good:
      return "good";
    case LkQuality.Poor:
      return "poor";
    case LkQuality.Lost:
      return "lost";
    default:
      return "unknown";
  }
}

function published(publication: LocalTrackPublication): PublishedTrack {
  return {
    get isMuted() {
      return publication.isMuted;
    },
    mute: async () => {
      await publication.mute();
    },
    unmute: async () => {
      await publication.unmute();
    },
    replaceTrack: async (track) => {
      if (track) await publication.audioTrack?.replaceTrack(track);
    },
  };
}

// The client keeps its peer connections private; the ICE and connection states are read from them
// for diagnostics only, and a client without them simply reports nothing.
function peerConnection(transport: unknown): RTCPeerConnection | null {
  const pc = (transport as { pc?: unknown } | undefined)?.pc;
  return typeof RTCPeerConnection !== "undefined" && pc instanceof RTCPeerConnection ? pc : null;
}

export function createLivekitRoom(events: RoomEvents): VoiceRoomPort {
  const room = new Room({
    adaptiveStream: true,
    reconnectPolicy: { nextRetryDelayInMs: (context) => reconnectDelay(context.retryCount) },
  });
  const watched = new WeakSet<RTCPeerConnection>();
  let userEnded = false;
  let connectedAt = 0;

  const watchPeers = () => {
    const manager = room.engine?.pcManager;
    for (const [name, transport] of [["subscriber", manager?.subscriber], ["publisher", manager?.publisher]] as const) {
      const pc = peerConnection(transport);
      if (!pc || watched.has(pc)) continue;
      watched.add(pc);
      pc.addEventListener("iceconnectionstatechange", () => {
        const state = pc.iceConnectionState;
        events.journal(state === "failed" || state === "disconnected" ? "warn" : "info", "rtc.ice_state", { pc: name, state });
      });
      pc.addEventListener("connectionstatechange", () => {
        const state = pc.connectionState;
        events.journal(state === "failed" ? "warn" : "info", "rtc.connection_state", { pc: name, state });
      });
    }
  };

  const info = (track: RemoteTrack, publication: RemoteTrackPublication, participant: RemoteParticipant): RemoteTrackInfo => ({
    sid: publication.trackSid,
    kind: track.kind === Track.Kind.Video ? "video" : "audio",
    source: sourceOf(publication.source),
    identity: participant.identity,
    mediaStreamTrack: track.mediaStreamTrack,
    attach: () => {
      const element = track.attach();
      element.muted = true;
      return element;
    },
    detach: () => {
      track.detach();
    },
    setVideoSize: (width, height) => publication.setVideoDimensions({ width, height }),
  });

  const participants = () => room.remoteParticipants.size + 1;
  room
    .on(RoomEvent.ParticipantConnected, (p: RemoteParticipant) => {
      events.journal("info", "room.participants", { n: participants() });
      events.participantConnected(p.identity);
    })
    .on(RoomEvent.ParticipantDisconnected, (p: RemoteParticipant) => {
      events.journal("info", "room.participants", { n: participants() });
      events.participantDisconnected(p.identity);
    })
    .on(RoomEvent.TrackSubscribed, (track, publication, participant) => events.trackSubscribed(info(track, publication, participant)))
    .on(RoomEvent.TrackUnsubscribed, (track, publication, participant) =>
      events.trackUnsubscribed(info(track, publication, participant)),
    )
    .on(RoomEvent.TrackPublished, (publication: RemoteTrackPublication, participant: RemoteParticipant) =>
      events.trackPublished(sourceOf(publication.source), participant.identity),
    )
    .on(RoomEvent.TrackUnpublished, (publication: RemoteTrackPublication, participant: RemoteParticipant) =>
      events.trackUnpublished(sourceOf(publication.source), participant.identity),
    )
    .on(RoomEvent.LocalTrackPublished, (publication: LocalTrackPublication) => {
      // The user's own share plays its cue where it starts, so it is not repeated here.
      events.journal("info", "room.local_track_published", { source: sourceOf(publication.source), kind: publication.kind });
    })
    .on(RoomEvent.LocalTrackUnpublished, (publication: LocalTrackPublication) => {
      events.journal("info", "room.local_track_unpublished", { source: sourceOf(publication.source), kind: publication.kind });
    })
    .on(RoomEvent.TrackMuted, (publication: TrackPublication, participant: Participant) => {
      if (participant === room.localParticipant && publication.source === Track.Source.Microphone) events.localMicrophoneMuted(true);
    })
    .on(RoomEvent.TrackUnmuted, (publication: TrackPublication, participant: Participant) => {
      if (participant === room.localParticipant && publication.source === Track.Source.Microphone) events.localMicrophoneMuted(false);
    })
    .on(RoomEvent.ConnectionStateChanged, (state) => events.journal("info", "room.state", { state }))
    .on(RoomEvent.Reconnecting, () => events.journal("warn", "room.reconnecting"))
    .on(RoomEvent.SignalReconnecting, () => events.journal("warn", "room.signal_reconnecting"))
    .on(RoomEvent.Reconnected, () => {
      events.journal("info", "room.reconnected");
      watchPeers();
      events.reconnected();
    })
    .on(RoomEvent.ConnectionQualityChanged, (quality: LkQuality, participant: Participant) => {
      const q = qualityOf(quality);
      const self = participant === room.localParticipant;
      events.journal(q === "poor" || q === "lost" ? "warn" : "info", "room.quality", { who: self ? "self" : "remote", quality: q });
      if (self) events.qualityChanged(q);
    })
    .on(RoomEvent.MediaDevicesError, (error: Error) =>
      events.journal("warn", "room.media_devices_error", { name: error.name, message: error.message }),
    )
    .on(RoomEvent.AudioPlaybackStatusChanged, (ok: boolean) => events.journal(ok ? "info" : "warn", "room.audio_playback", { ok }))
    .on(RoomEvent.TrackSubscriptionFailed, (trackSid: string) => events.journal("warn", "room.subscription_failed", { trackSid }))
    .on(RoomEvent.Disconnected, (reason?: DisconnectReason) => {
      const name = reason === undefined ? "unknown" : (DisconnectReason[reason] ?? String(reason));
      const callS = connectedAt ? Math.round((Date.now() - connectedAt) / 1000) : 0;
      events.journal(userEnded ? "info" : "warn", "room.disconnected", { reason: name, callS });
      room.removeAllListeners();
      if (!userEnded) events.disconnected(name);
    });

  return {
    async connect(url, token) {
      watchPeers();
      setTimeout(watchPeers, 2_000);
      await room.connect(url, token, { autoSubscribe: true });
      connectedAt = Date.now();
      watchPeers();
    },
    async disconnect() {
      userEnded = true;
      await room.disconnect();
    },
    remoteIdentities: () => [...room.remoteParticipants.values()].map((p) => p.identity),
    localQuality: () => (room.localParticipant ? qualityOf(room.localParticipant.connectionQuality) : null),
    async publishMicrophone(track) {
      if (!track) throw new Error("the client library publishes a microphone track of the page's own");
      const publication = await room.localParticipant.publishTrack(track, {
        name: "microphone",
        source: Track.Source.Microphone,
        audioPreset: { maxBitrate: MIC_MAX_BITRATE },
        dtx: true,
      });
      return published(publication);
    },
    async publishVideo(track, options) {
      const publication = await room.localParticipant.publishTrack(track, {
        name: options.name,
        source: options.source === "camera" ? Track.Source.Camera : Track.Source.ScreenShare,
        videoEncoding: { maxBitrate: options.maxBitrate, maxFramerate: options.maxFramerate },
        simulcast: options.simulcast,
      });
      return published(publication);
    },
    async publishScreenAudio(track) {
      const publication = await room.localParticipant.publishTrack(track, { name: "screen_audio", source: Track.Source.ScreenShareAudio });
      return published(publication);
    },
    async unpublish(track) {
      await room.localParticipant.unpublishTrack(track, true);
    },
    async peerStats() {
      const manager = room.engine?.pcManager;
      const out: { pc: "subscriber" | "publisher"; report: RTCStatsReport }[] = [];
      const sub = await manager?.subscriber?.getStats();
      if (sub) out.push({ pc: "subscriber", report: sub });
      const pub = await manager?.publisher?.getStats();
      if (pub) out.push({ pc: "publisher", report: pub });
      return out;
    },
  };
}
