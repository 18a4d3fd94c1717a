// The desktop host's call engine as the page sees it: its commands and the one event through
// which it tells of the room. Everything goes through the bridge client.
import type { JournalLevel } from "../../core/journal";
import { invokeHost, listen } from "../../core/hostBridge";
import type { ConnectionQuality, TrackSource } from "./roomPort";

export const VOICE_EVENT = "voice://event";

export interface HostTrack {
  sid: string;
  source: TrackSource;
  muted: boolean;
}

export interface HostConnectAnswer {
  identity: string;
  participants: { identity: string; name?: string; tracks?: HostTrack[] }[];
}

export interface HostStats {
  rttMs?: number;
  jitterMs?: number;
  packetsLost?: number;
  packetsReceived?: number;
  bytesSent?: number;
  bytesReceived?: number;
  inputLevelDb?: number;
  /** The chain's statistics under the names the worklet's status uses. */
  chain?: Record<string, number | boolean>;
}

export type HostVoiceEvent =
  | { type: "state"; state: "connecting" | "connected" | "reconnecting" | "disconnected"; reason?: string }
  | { type: "participant_joined"; identity: string; name?: string }
  | { type: "participant_left"; identity: string }
  | { type: "track_published" | "track_unpublished"; identity: string; sid: string; source: TrackSource }
  | { type: "mute"; identity: string; sid: string; source: TrackSource; muted: boolean }
  | { type: "speaking"; speakers: { identity: string; level: number }[] }
  | { type: "quality"; quality: ConnectionQuality }
  | { type: "journal"; level: JournalLevel; event: string; data?: Record<string, unknown> }
  | { type: "error"; message: string };

/** The engine's commands are the host's built-in "plugin:voice|<name>" commands. */
export const hostVoiceCommand = (name: string) => `plugin:voice|${name}`;

export interface HostVoiceBridge {
  /** Calls the engine's command `name` ("connect", "leave", …). */
  invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  /** Subscribes to the engine's events; the answer ends the subscription. */
  listen(handler: (event: HostVoiceEvent) => void): Promise<() => void>;
}

export const hostVoiceBridge: HostVoiceBridge = {
  invoke: (name, args) => invokeHost(hostVoiceCommand(name), args),
  async listen(handler) {
    const stop = await listen<HostVoiceEvent>(VOICE_EVENT, (event) => handler(event.payload));
    return () => void stop().catch(() => undefined);
  },
};

/** The text of a refused host command: the host answers failures as plain strings. */
export const hostErrorText = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
