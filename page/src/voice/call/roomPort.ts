// What a call needs of a forwarding-unit room, small enough for a test to stand in for it.
export type TrackSource = "microphone" | "camera" | "screen_share" | "screen_share_audio" | "unknown";
export type ConnectionQuality = "excellent" | "good" | "poor" | "lost" | "unknown";

export interface RemoteTrackInfo {
  sid: string;
  kind: "audio" | "video";
  source: TrackSource;
  identity: string;
  /** Null where the host's call engine plays the track itself. */
  mediaStreamTrack: MediaStreamTrack | null;
  /** A muted media element playing the track, so the browser delivers its audio (null as above). */
  attach(): HTMLMediaElement | null;
  detach(): void;
  /** Asks the forwarding unit for this video size (remote cameras). */
  setVideoSize?(width: number, height: number): void;
}

export interface PublishedTrack {
  readonly isMuted: boolean;
  mute(): Promise<void>;
  unmute(): Promise<void>;
  replaceTrack(track: MediaStreamTrack | null): Promise<void>;
}

export interface VideoPublishOptions {
  name: string;
  source: "camera" | "screen_share";
  maxBitrate: number;
  maxFramerate: number;
  simulcast: boolean;
}

export interface RoomEvents {
  participantConnected(identity: string): void;
  participantDisconnected(identity: string): void;
  trackSubscribed(track: RemoteTrackInfo): void;
  trackUnsubscribed(track: RemoteTrackInfo): void;
  trackPublished(source: TrackSource, identity: string): void;
  trackUnpublished(source: TrackSource, identity: string): void;
  localMicrophoneMuted(muted: boolean): void;
  disconnected(reason: string): void;
  journal(level: "debug" | "info" | "warn" | "error", event: string, data?: Record<string, unknown>): void;
  qualityChanged(quality: ConnectionQuality): void;
  reconnected(): void;
  /** A failure inside the room that does not end the call, in the room's own words. */
  error(message: string): void;
}

export interface VoiceRoomPort {
  connect(url: string, token: string): Promise<void>;
  disconnect(): Promise<void>;
  remoteIdentities(): string[];
  localQuality(): ConnectionQuality | null;
  /** Publishes the pipeline's track; an engine that captures the microphone itself takes null. */
  publishMicrophone(track: MediaStreamTrack | null): Promise<PublishedTrack>;
  publishVideo(track: MediaStreamTrack, options: VideoPublishOptions): Promise<PublishedTrack>;
  publishScreenAudio(track: MediaStreamTrack): Promise<PublishedTrack>;
  unpublish(track: MediaStreamTrack): Promise<void>;
  /** Both peer connections' statistics reports (subscriber first), or empty before they exist. */
  peerStats(): Promise<{ pc: "subscriber" | "publisher"; report: RTCStatsReport }[]>;
  /** Silences every remote voice at once, where the engine plays them itself. */
  setDeafened?(deafened: boolean): void;
}

export type RoomFactory = (events: RoomEvents) => VoiceRoomPort;
