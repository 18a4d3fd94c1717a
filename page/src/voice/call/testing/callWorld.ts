// What a call's tests stand in around a VoiceCall whatever its engine: the server's answers and
// what is posted to it, toasts, sounds, journal lines, the stored preferences, volumes and
// microphone settings, the room stores, the push-to-talk key and a clock the test moves.
import { vi } from "vitest";
import { normaliseMicSettings, type MicSettings } from "../../mic/micSettings";
import type { TokenResult } from "../voiceApi";
import type { CallEngine, CallTarget, VoiceCallDeps } from "../VoiceCall";
import type { VoiceControls } from "../voiceStores";

export interface CallWorldOptions {
  engine: () => Promise<CallEngine>;
  token?: TokenResult;
  micEnabled?: boolean;
  deafened?: boolean;
  micDevice?: string | null;
  /** Stored volumes by identity (1 for everyone else). */
  volumes?: Record<string, number>;
  /** Whether settings updates change what the call reads back (a store), or are dropped. */
  liveSettings?: boolean;
  isSecureOrLocal?: (url: string) => boolean;
  now?: number;
}

export function callWorld(options: CallWorldOptions) {
  const posts: { path: string; body: Record<string, unknown> }[] = [];
  const toasts: string[] = [];
  const sounds: string[] = [];
  // A line without data has two entries.
  const journal: ([string, string] | [string, string, unknown])[] = [];
  const volumes = new Map(Object.entries(options.volumes ?? {}));
  const volumeListeners = new Set<() => void>();
  let settings: MicSettings = normaliseMicSettings({});
  const settingsListeners = new Set<(s: MicSettings) => void>();
  let controls: VoiceControls | null = null;
  let speakers: ReadonlySet<string> = new Set();
  let pressKey: ((pressed: boolean) => void) | null = null;
  const prefs = { micEnabled: options.micEnabled ?? true, deafened: options.deafened ?? false };
  let now = options.now ?? 1_000;
  const deps: VoiceCallDeps = {
    api: {
      getToken: async () => options.token ?? { ok: true, answer: { token: "tok", livekitUrl: "wss://sfu.example", serverMuted: false, serverDeafened: false } },
      getScreenToken: async () => null,
      postVoiceState: (_s, body) => void posts.push({ path: "/voice-state", body }),
      postSelfStatus: (_s, body) => void posts.push({ path: "/voice-state/self-status", body }),
    },
    engine: options.engine,
    playSound: (cue) => void sounds.push(cue),
    showToast: (text) => void toasts.push(text),
    journal: (level, event, data) => void journal.push(data === undefined ? [level, event] : [level, event, data]),
    now: () => now,
    isSecureOrLocal: options.isSecureOrLocal ?? ((url) => url.startsWith("wss://")),
    clientId: () => "client-1",
    prefs: {
      micEnabled: () => prefs.micEnabled,
      deafened: () => prefs.deafened,
      setMicEnabled: (on) => void (prefs.micEnabled = on),
      setDeafened: (on) => void (prefs.deafened = on),
      micDeviceId: () => options.micDevice ?? null,
    },
    settings: {
      get: () => (options.liveSettings ? settings : normaliseMicSettings({})),
      update: (patch) => {
        if (!options.liveSettings) return;
        settings = normaliseMicSettings({ ...settings, ...patch });
        for (const listener of settingsListeners) listener(settings);
      },
      subscribe: (listener) => (settingsListeners.add(listener), () => settingsListeners.delete(listener)),
    },
    volumes: { of: (id) => volumes.get(id) ?? 1, subscribe: (l) => (volumeListeners.add(l), () => volumeListeners.delete(l)) },
    shareMuted: { of: () => false, subscribe: () => () => undefined },
    room: {
      set: () => undefined,
      setSpeakers: (ids) => void (speakers = ids),
      setRemoteCamera: () => undefined,
      setRemoteScreenShare: () => undefined,
      focusedShare: () => null,
      subscribeFocus: () => () => undefined,
    },
    setControls: (c) => void (controls = c),
    pushToTalk: {
      watch: (set) => {
        pressKey = set;
        return () => void (pressKey = null);
      },
    },
  };
  const disconnects: number[] = [];
  const participantReports: [string, string[]][] = [];
  const target: CallTarget = {
    channelId: "7",
    displayName: "me",
    serverUrl: "http://127.0.0.1:1",
    onParticipantsChange: (channel, ids) => void participantReports.push([channel, ids]),
    onDisconnect: () => void disconnects.push(1),
  };
  return {
    deps,
    target,
    posts,
    toasts,
    sounds,
    journal,
    prefs,
    participantReports,
    disconnects,
    controls: () => controls,
    speakers: () => speakers,
    pushToTalk: (pressed: boolean) => pressKey?.(pressed),
    setVolume(identity: string, volume: number) {
      volumes.set(identity, volume);
      for (const listener of volumeListeners) listener();
    },
    updateSettings: (patch: Partial<MicSettings>) => deps.settings.update(patch, "debounced"),
    advance(ms: number) {
      now += ms;
      vi.advanceTimersByTime(ms);
    },
  };
}
